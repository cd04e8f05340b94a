<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<!-- Texts that only assistive technology sees. A speech synthesiser's Japanese voice may read kana
     alone, so they are written in kana, with a space between words. -->
<context>
    <name>TForm1</name>
    <message>
        <source>plus</source>
        <translation>たす</translation>
    </message>
    <message>
        <source>minus</source>
        <translation>ひく</translation>
    </message>
    <message>
        <source>times</source>
        <translation>かける</translation>
    </message>
    <message>
        <source>divided by</source>
        <translation>わる</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>イコール</translation>
    </message>
    <message>
        <source>entry field</source>
        <translation>にゅうりょくらん</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Error: division by zero.</source>
        <translation>エラー。 ゼロ で わりました。</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>&apos;%1&apos; is not a floating-point number.</source>
        <translation>&apos;%1&apos; は ふどうしょうすうてんすう では ありません。</translation>
    </message>
    <message>
        <source>Floating-point overflow: the number is too large.</source>
        <translation>ふどうしょうすうてんすう の オーバーフロー。 かず が おおきすぎます。</translation>
    </message>
    <message>
        <source>Floating-point underflow: the number is too small.</source>
        <translation>ふどうしょうすうてんすう の アンダーフロー。 かず が ちいさすぎます。</translation>
    </message>
    <message>
        <source>Floating-point division by zero.</source>
        <translation>ゼロ による ふどうしょうすうてんすう の じょざん。</translation>
    </message>
    <message>
        <source>Invalid floating-point operation.</source>
        <translation>ふせい な ふどうしょうすうてんすう えんざん。</translation>
    </message>
</context>
</TS>
