# The one place that holds the program's version.
set(KELVARA_VERSION 1.0.0.1)
set(KELVARA_VERSION_TEXT "1.0")
# The day this version was released, for the AppStream metainfo.
set(KELVARA_RELEASE_DATE 2026-12-18)
