#!/usr/bin/env bash
# scripts/install-deps with dpkg-query, apt-get, sudo and debconf-set-selections
# faked on PATH: what it judges installed from dpkg's database (the states a
# package has while apt is busy, on hold, on two architectures), that it
# touches nothing of apt when nothing is missing, that an unreadable
# database is said and installs nothing, and which packages each group
# asks for (make package not the tests' tools, make windows not the Linux
# build's libraries; Ubuntu's kernel package).
# install_deps_test.sh SOURCE_DIR
set -u
script=${1:?source folder}/scripts/install-deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# dpkg-query -W -f=FORMAT [--] PACKAGE...: the lines of $FAKE_DB ("NAME SW",
# selection and state as in db:Status-Abbrev) for the packages asked for,
# the format's fields filled in as dpkg-query fills them; exit 1 when one is
# unknown. FAKE_DPKG_BROKEN: dpkg's own error on a database it cannot parse.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$FAKE_LOG"
if [ -n "${FAKE_DPKG_BROKEN:-}" ]; then
    echo "dpkg-query: error: parsing file '/var/lib/dpkg/updates/0004' near line 0: newline in field name '#padding'" >&2
    exit 2
fi
format="" status=0
for a in "$@"; do
    case "$a" in -W | --) ;; -f=*) format=${a#-f=} ;; *) names+=("$a") ;; esac
done
for n in "${names[@]}"; do
    found=""
    while read -r name sw; do
        [ "$name" = "$n" ] || continue
        found=1
        case ${sw:0:1} in i) want=install ;; h) want=hold ;; r) want=deinstall ;; p) want=purge ;; *) want=unknown ;; esac
        case ${sw:1:1} in n) state=not-installed ;; c) state=config-files ;; H) state=half-installed ;;
            U) state=unpacked ;; F) state=half-configured ;; W) state=triggers-awaiting ;;
            t) state=triggers-pending ;; i) state=installed ;; esac
        line=${format//'${Package}'/$name}
        line=${line//'${binary:Package}'/$name}
        line=${line//'${Status}'/"$want ok $state"}
        line=${line//'${db:Status-Abbrev}'/"$sw "}
        printf '%b' "$line"
    done <"$FAKE_DB"
    [ -n "$found" ] || { echo "dpkg-query: no packages found matching $n" >&2; status=1; }
done
exit $status
FAKE
printf '#!/usr/bin/env bash\necho "apt-get $*" >>"$FAKE_LOG"\n' >"$work/bin/apt-get"
# It reads the answer piped to it, as the real one does: one that left it
# unread would break the pipe under the script's echo, and the script's
# pipefail would end it there, now and then.
printf '#!/usr/bin/env bash\necho "debconf-set-selections $*" >>"$FAKE_LOG"\ncat >/dev/null\n' \
    >"$work/bin/debconf-set-selections"
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*

debian=$work/debian ubuntu=$work/ubuntu
printf 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nID=debian\n' >"$debian"
printf 'NAME="Ubuntu"\nID=ubuntu\nID_LIKE=debian\n' >"$ubuntu"

# run GROUP DB OS_RELEASE: install-deps GROUP with that database; sets out,
# status, log (the fakes' calls) and asked (what apt-get install was given).
run() {
    export FAKE_DB=$work/db FAKE_LOG=$work/log INSTALL_DEPS_OS_RELEASE=$3
    printf '%s' "$2" >"$FAKE_DB"
    : >"$FAKE_LOG"
    out=$(PATH="$work/bin:$PATH" "$script" $1 2>&1)
    status=$?
    log=$(cat "$FAKE_LOG")
    asked=$(sed -n 's/^apt-get\(.* \)\{0,1\}install -y --no-install-recommends //p' "$FAKE_LOG")
}

# Every package of every group, as a fresh machine is asked for them.
run "" "" "$debian"
all=$asked
[ -n "$all" ] || {
    echo "FAIL: nothing asked for on a fresh machine: $out"
    echo "the fakes were called so (with PATH=$work/bin:$PATH):"
    echo "$log"
    exit 1
}
installed() {  # the whole list installed, then each "NAME SW" given in place of its line
    local p line
    for p in $all; do
        line="$p ii"
        for o in "$@"; do [ "${o%% *}" = "$p" ] && line=$o; done
        echo "$line"
    done
}

# Judged installed: nothing of apt is touched, nothing is said.
for state in "ccache ii" "ccache hi" "ccache ri" "ccache it" "ccache iW" "man-db it" \
    "libasound2-dev ii
libasound2-dev un"; do
    for group in "" --run --package; do
        run "$group" "$(installed "$state")
" "$debian"
        what="${group:-everything}, with '${state//$'\n'/; }'"
        [ $status = 0 ] || fail "$what: exit status $status, expected 0: $out"
        [ -z "$out" ] || fail "$what: said '$out', expected nothing"
        echo "$log" | grep '^apt-get\|^debconf' && fail "$what: apt touched (the lines above), expected nothing missing"
    done
done

# Judged missing: only that package is installed.
for state in "ccache un" "ccache rc" "ccache iU" "ccache iF" "ccache iH" ""; do
    db=$(installed "$state")
    [ -z "$state" ] && db=$(echo "$db" | grep -v '^ccache ')  # unknown to dpkg
    run --run "$db
" "$debian"
    what="make run's group, with '${state:-ccache unknown}'"
    [ "$asked" = ccache ] || fail "$what: apt-get install given '$asked', expected ccache"
    [ "$out" = "install-deps: installing ccache" ] || fail "$what: said '$out'"
    echo "$log" | grep -q '^debconf' && fail "$what: the JACK question answered, with jackd2 not asked for"
done

# A database dpkg-query cannot read: said with dpkg's words, nothing installed.
FAKE_DPKG_BROKEN=1 run --run "" "$debian"
[ $status != 0 ] || fail "unreadable database: exit status 0"
echo "$out" | grep -q "^install-deps: cannot read dpkg's database" || fail "unreadable database: said '$out'"
echo "$out" | grep -q "newline in field name" || fail "unreadable database: dpkg's own error not shown: '$out'"
[ -z "$asked" ] || fail "unreadable database: installed '$asked'"
unset FAKE_DPKG_BROKEN

# What each group asks for on a fresh machine.
has() { [[ " $asked " == *" $1 "* ]]; }
run --package "" "$debian"
for p in build-essential cmake ninja-build qt6-base-dev libasound2-dev libjack-jackd2-dev dpkg-dev file; do
    has $p || fail "make package's group lacks $p: $asked"
done
for p in qemu-system-x86 linux-image-amd64 linux-image-generic clang pipewire xvfb libgtest-dev lintian jackd2 librtmidi-dev; do
    has $p && fail "make package's group installs $p, which only the tests or the bench need: $asked"
done
echo "$log" | grep -q '^debconf' && fail "make package's group answered the JACK server's question"
run --run "" "$debian"
for p in qemu-system-x86 linux-image-amd64 clang pipewire xvfb lintian dpkg-dev; do
    has $p && fail "make run's group installs $p: $asked"
done
has librtmidi-dev || fail "make run's group lacks librtmidi-dev: $asked"
run --windows "" "$debian"
for p in g++-mingw-w64-x86-64 mingw-w64 wine wine64 nsis cmake ninja-build libgtest-dev; do
    has $p || fail "make windows's group lacks $p: $asked"
done
for p in qt6-base-dev libasound2-dev libjack-jackd2-dev jackd2 qemu-system-x86; do
    has $p && fail "make windows's group installs $p, which the Windows build has no use for: $asked"
done
run "" "" "$debian"
for p in g++-mingw-w64-x86-64 wine nsis; do
    has $p || fail "the full install lacks $p: $asked"
done
has linux-image-amd64 && ! has linux-image-generic || fail "Debian: the guest's kernel package: $asked"
echo "$log" | grep -q '^debconf-set-selections' || fail "jackd2 installed without its question answered"
run "" "" "$ubuntu"
has linux-image-generic && ! has linux-image-amd64 || fail "Ubuntu: the guest's kernel package: $asked"

[ $failures = 0 ] && echo "install-deps: every case as expected"
exit $((failures > 0))
