# The one place that holds the program's version.
set(KELVARA_VERSION 1.0.0.1)
set(KELVARA_VERSION_TEXT "1.0")
