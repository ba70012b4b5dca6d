#!/usr/bin/env bash
# setup_test.sh SETUP: runs the install script with stand-ins for dpkg-query, apt-get and sudo that report every
# package installed but the Windows toolchain, whose installation fails (as it does while another process holds
# the dpkg lock and apt gives up). Checks that every apt-get call waits for the locks, that CI fails the run and
# that outside CI the script goes on, saying what it could not install.
set -euo pipefail
setup=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
mkdir -p "$bin"

cat >"$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
for arg in "$@"; do
  case "$arg" in
    -*|g++-mingw-w64-x86-64-posix|wine|wine64) ;;
    *) echo "$arg install ok installed" ;;
  esac
done
STUB
cat >"$bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$APT_LOG"
case " $* " in
  *" install "*) echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100 ;;
esac
STUB
cat >"$bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
chmod +x "$bin"/*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run_setup() {  # run_setup LOG [CI value]: the exit status of setup
  local status=0
  APT_LOG=$1 CI=${2:-} PATH="$bin:$PATH" "$setup" >"$1.out" 2>&1 || status=$?
  return $status
}

# Outside CI: the run goes on, loudly.
status=0
run_setup "$scratch/local.log" "" || status=$?
[ "$status" -eq 0 ] || fail "outside CI a failed Windows install must not stop setup (exit $status)"
grep -q "could not install" "$scratch/local.log.out" || fail "outside CI setup must say what it could not install"

# In CI: a failure.
status=0
run_setup "$scratch/ci.log" true || status=$?
[ "$status" -ne 0 ] || fail "with CI set a failed Windows install must fail setup"

# Every apt-get call waits for the package locks.
for log in "$scratch/local.log" "$scratch/ci.log"; do
  [ -s "$log" ] || fail "setup did not call apt-get ($log)"
  while read -r line; do
    case "$line" in
      *DPkg::Lock::Timeout=*) ;;
      *) fail "apt-get called without waiting for the lock: $line" ;;
    esac
  done <"$log"
done

[ "$failures" -eq 0 ] && echo "setup: all checks passed"
exit "$failures"
