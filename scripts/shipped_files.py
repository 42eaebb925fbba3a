"""The files a release ships for each architecture: the three program files
and the notes. The release script, its test and the Wine harness read them
from here."""

PROGRAM_FILES = ("Velmora.exe", "krnln.fnr", "dm.dll")
NOTES = "说明.txt"
