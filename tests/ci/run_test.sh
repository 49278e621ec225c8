#!/usr/bin/env bash
# .ci/run on a machine without make: it installs make through apt-get (with
# sudo when not root) and then runs its stages. A copy of the script runs in
# a scratch tree with a PATH that holds no make, stub apt-get, sudo and id
# that only record their calls, and a stub make that apt-get "installs";
# nothing is installed and no stage really runs.
set -euo pipefail
source_dir=${1:?usage: run_test.sh SOURCE_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# The tools the script needs besides the stubs, each linked on its own so
# that the folder of make is never on PATH.
tools="$scratch/tools"
mkdir -p "$tools"
for tool in bash env dirname cat mkdir; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done

# Runs the copy with `uid` as the user's id and make present or not; the
# calls of the stubs, one a line, end up in $scratch/calls.
run() {
  local uid=$1 make_present=$2
  local tree="$scratch/tree" stubs="$scratch/stubs"
  rm -rf "$tree" "$stubs" "$scratch/calls"
  mkdir -p "$tree/.ci" "$stubs"
  cp "$source_dir/.ci/run" "$tree/.ci/run"
  : >"$scratch/calls"
  cat >"$stubs/make.stub" <<STUB
#!$(command -v bash)
echo "make \$*" >>"$scratch/calls"
STUB
  cat >"$stubs/apt-get" <<STUB
#!$(command -v bash)
echo "apt-get \$*" >>"$scratch/calls"
case " \$* " in *" install "*" make "*) $(command -v cp) "$stubs/make.stub" "$stubs/make" ;; esac
STUB
  cat >"$stubs/sudo" <<STUB
#!$(command -v bash)
echo "sudo \$1" >>"$scratch/calls"
exec "\$@"
STUB
  cat >"$stubs/id" <<STUB
#!$(command -v bash)
echo $uid
STUB
  chmod +x "$stubs/make.stub" "$stubs/apt-get" "$stubs/sudo" "$stubs/id"
  if [ "$make_present" = yes ]; then cp "$stubs/make.stub" "$stubs/make"; fi
  PATH="$stubs:$tools" "$tools/bash" "$tree/.ci/run" >"$scratch/out" 2>&1 || {
    echo "FAIL: .ci/run exited with $? (uid $uid, make present: $make_present)"
    cat "$scratch/out"
    failures=$((failures + 1))
  }
}

expect() {
  local what=$1 expected=$2
  local actual
  actual=$(cat "$scratch/calls")
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: $what"
    echo "expected:"; echo "$expected"
    echo "actual:"; echo "$actual"
    failures=$((failures + 1))
  fi
}

stages='make test
make test-asan
make fuzz FUZZ_SECONDS=120 FUZZ_POINTS_SECONDS=60 FUZZ_TABLES_SECONDS=45 FUZZ_DRAWING_SECONDS=60'
install='apt-get update -qq
apt-get install -y -qq --no-install-recommends make'

run 0 no
expect "as root, make is installed with apt-get" "$install
$stages"

run 1000 no
expect "as a user, make is installed through sudo" "sudo apt-get
apt-get update -qq
sudo env
apt-get install -y -qq --no-install-recommends make
$stages"

run 1000 yes
expect "with make present nothing is installed" "$stages"

[ "$failures" = 0 ] && echo "ok: .ci/run gets make when it is missing"
exit "$failures"
