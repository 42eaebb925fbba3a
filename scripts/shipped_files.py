"""The files a release ships: for each architecture the three program files
and the notes; the practice archive's game (the i686 build, which runs on
32-bit and 64-bit Windows) and its one-page guide. The notes and the guide
are written in GUIDE_FOLDER, apart from the engineers' docs/. The release
script, its test and the Wine harness read them from here."""

PROGRAM_FILES = ("Velmora.exe", "krnln.fnr", "dm.dll")
GUIDE_FOLDER = "user-guide"
NOTES = "说明.txt"
PRACTICE_ARCH = "i686"
PRACTICE_FILES = ("GameApp.exe",)
PRACTICE_NOTES = "练习说明.txt"
