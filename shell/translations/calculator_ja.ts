<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>TForm1</name>
    <message>
        <source>plus</source>
        <translation>足す</translation>
    </message>
    <message>
        <source>minus</source>
        <translation>引く</translation>
    </message>
    <message>
        <source>times</source>
        <translation>掛ける</translation>
    </message>
    <message>
        <source>divided by</source>
        <translation>割る</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>イコール</translation>
    </message>
    <message>
        <source>entry field</source>
        <translation>入力欄</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>クリア</translation>
    </message>
</context>
</TS>
