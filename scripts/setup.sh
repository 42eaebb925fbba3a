#!/usr/bin/env bash
# Installs what the build and the tests need, once. Safe to run again.
# Debian 12 (bookworm), as root (or with nothing left to install).
#
# Besides the compilers and 64-bit Wine, the i686 release runs end to end
# under 32-bit Wine. A machine whose kernel cannot run 32-bit code (no IA-32
# emulation, as in many containers) sends every 32-bit Linux program (Wine's
# 32-bit loader) to qemu-i386 through binfmt_misc; one that can runs them
# itself and is left alone. The 32-bit test host runs under qemu-i386 either
# way. qemu 7 (Debian 12) spends most of a minute per Wine process in its
# memory-map bookkeeping; qemu 10, from the release's backports suite,
# starts a 32-bit Wine program in about a second.
#
# What it changes on the machine, each said as it is done: the i386
# architecture added to dpkg, the file
# /etc/apt/sources.list.d/velmora-backports.sources, the package lists
# updated, the packages below installed (qemu-user from backports), and,
# only where 32-bit code does not run natively, binfmt_misc mounted and
# qemu-i386 registered for i386 programs until the next reboot.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libgtest-dev googletest
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 xvfb xauth imagemagick libstb-dev
  fonts-wqy-microhei python3
  qemu-user g++-multilib unzip ccache
  wine32:i386
)
min_qemu_major=10
binfmt_dir=/proc/sys/fs/binfmt_misc
# The i386 ELF header for executables (type 2) and position-independent
# ones (type 3): the mask's 0xfe on the type's low byte lets both through.
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

fail() { echo "setup: $*" >&2; exit 1; }
need_root() { [ "$(id -u)" -eq 0 ] || fail "run as root to $1"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
qemu_major() { qemu-i386 --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\).*/\1/p'; }

# Whether the kernel runs a 32-bit program itself: a 91-byte i386 ELF
# program that only exits with 0 (xor ebx,ebx; xor eax,eax; inc eax; int 0x80).
runs_i386_natively() {
  local program result=1
  program=$(mktemp) || return 1
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5b\x00\x00\x00\x5b\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\x31\xdb\x31\xc0\x40\xcd\x80' > "$program"
  chmod +x "$program"
  "$program" 2>/dev/null && result=0
  rm -f "$program"
  return $result
}

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ "$codename" = bookworm ] || echo "setup: made for Debian 12 (bookworm); this is '${codename:-unknown}', going on" >&2
backports="${codename}-backports"
apt_updated=0
apt_update() { ((apt_updated)) || { echo "setup: updating the package lists"; apt-get update -qq; apt_updated=1; }; }
# Installs packages; when the lists know none of them (stale lists), they
# are updated once and the install tried again.
apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "$@" && return 0
  ((apt_updated)) && return 1
  echo "setup: the install found no candidate; updating the package lists and trying again"
  apt_update
  apt-get install -y -qq --no-install-recommends "$@"
}

# A fresh system (a new container) has empty package lists: nothing can be
# found or installed, and the release's own suite is not even known.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -print -quit 2>/dev/null)" ]; then
  need_root "update the empty package lists"
  apt_update
fi

# 32-bit packages (wine32:i386) need the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root "add the i386 architecture for 32-bit Wine"
  echo "setup: adding the i386 architecture to dpkg (for 32-bit Wine)"
  dpkg --add-architecture i386
  apt_updated=0
fi

# The backports suite, from the same archive as the release's own suite.
if ! apt-get indextargets --format '$(RELEASE)' 2>/dev/null | grep -qx "$backports"; then
  [ -n "$codename" ] || fail "cannot tell the Debian release (VERSION_CODENAME in /etc/os-release)"
  archive=$(apt-get indextargets --format '$(RELEASE) $(SITE)' 2>/dev/null |
            awk -v r="$codename" '$1 == r { print $2; exit }')
  [ -n "$archive" ] || fail "no apt source for the suite $codename to take $backports from"
  need_root "add the $backports suite"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    echo "Types: deb"
    echo "URIs: $archive"
    echo "Suites: $backports"
    echo "Components: main"
    [ -f "$keyring" ] && echo "Signed-By: $keyring"
  } > /etc/apt/sources.list.d/velmora-backports.sources
  echo "setup: added $backports from $archive (/etc/apt/sources.list.d/velmora-backports.sources)"
  apt_updated=0
fi

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  need_root "install packages"
  apt_install "${missing[@]}" || fail "cannot install ${missing[*]}"
fi

qemu_upgraded=0
if [ "$(qemu_major || true)" = "" ] || [ "$(qemu_major)" -lt "$min_qemu_major" ]; then
  echo "setup: installing qemu-user from $backports (qemu-i386 $(qemu_major || true) is older than $min_qemu_major)"
  need_root "install qemu-user from $backports"
  apt_install -t "$backports" qemu-user || fail "cannot install qemu-user from $backports"
  qemu_upgraded=1
fi
[ "$(qemu_major)" -ge "$min_qemu_major" ] || fail "qemu-i386 $min_qemu_major or later is needed; found $(qemu_major)"

# binfmt_misc: mounted where the kernel expects it, and i386 ELF programs
# sent to qemu-i386, unless the kernel runs them itself. The F flag opens the
# emulator now, so a registration made before an upgrade keeps the old one:
# register again after an upgrade.
entry="$binfmt_dir/qemu-i386"
if [ ! -e "$entry" ] && runs_i386_natively; then
  echo "setup: this machine runs 32-bit programs itself: qemu-i386 is not registered with binfmt_misc"
  [ -x /usr/lib/wine/wine ] || fail "32-bit Wine's loader /usr/lib/wine/wine is missing (package wine32:i386)"
  exit 0
fi
if [ ! -e "$binfmt_dir/register" ]; then
  echo "setup: mounting binfmt_misc on $binfmt_dir"
  need_root "mount binfmt_misc"
  mount -t binfmt_misc binfmt_misc "$binfmt_dir" || fail "cannot mount binfmt_misc on $binfmt_dir"
fi
qemu=$(command -v qemu-i386)
if [ -e "$entry" ] && { ((qemu_upgraded)) || ! grep -qx "interpreter $qemu" "$entry" ||
                        ! grep -qx "flags: POCF" "$entry" || ! grep -qx enabled "$entry"; }; then
  need_root "register qemu-i386 again"
  echo "setup: registering qemu-i386 again ($qemu: upgraded, or the entry differs)"
  echo -1 > "$entry"
fi
if [ ! -e "$entry" ]; then
  need_root "register qemu-i386 with binfmt_misc"
  echo "setup: registering $qemu for i386 programs with binfmt_misc (until the next reboot)"
  printf ':qemu-i386:M::%s:%s:%s:POCF' "$i386_magic" "$i386_mask" "$qemu" > "$binfmt_dir/register" ||
    fail "cannot register qemu-i386 with binfmt_misc"
fi
[ -x /usr/lib/wine/wine ] || fail "32-bit Wine's loader /usr/lib/wine/wine is missing (package wine32:i386)"
