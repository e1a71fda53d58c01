# The one place that holds the program's version.
set(KELVARA_VERSION 1.0.0.1)
set(KELVARA_VERSION_TEXT "1.0")
# The day this version was released, for the AppStream metainfo.
set(KELVARA_RELEASE_DATE 2026-12-18)
# Who holds the copyright and under which licence the program is given (the
# licence's text is COPYING): --version, the About box and the metainfo say it.
set(KELVARA_COPYRIGHT "Copyright (C) 2026 The Kelvara developers")
set(KELVARA_LICENSE_SPDX "GPL-3.0-or-later")
set(KELVARA_LICENSE_TEXT "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.")
