"""The warnings of Qt's accessibility bridge that are not the program's, each with its reason.

Both accessibility tests read the program's standard error through `program_warnings`: any other
`qt.accessibility` line is a fault of the program's.
"""

# (words of the warning, why it is not the program's)
TOLERATED = [
    ('does not implement "GetApplicationBusAddress"',
     "libatspi, under pyatspi and Orca, asks every application for its bus address, and Qt's bridge "
     "(from 6.11 on) warns that it has no such method, whatever the application does"),
    ("Subscription string not handled:",
     "a screen reader subscribes to events that Qt's bridge does not know (Orca to Window:Destroy:); "
     "what it subscribes to is its own choice"),
]


def program_warnings(lines):
    """The `qt.accessibility` lines among `lines` that no tolerated warning accounts for."""
    return [line.strip() for line in lines
            if "qt.accessibility" in line and not any(words in line for words, _ in TOLERATED)]
