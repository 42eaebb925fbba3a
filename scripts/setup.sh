#!/usr/bin/env bash
# Installs what the build and the tests need, once. Safe to run again.
#
# Besides the compilers and 64-bit Wine, the i686 release runs end to end
# under 32-bit Wine. This machine cannot run 32-bit code, so every 32-bit
# Linux program (Wine's 32-bit loader, the 32-bit test host) goes to
# qemu-i386 through binfmt_misc. qemu 7 (Debian 12) spends most of a minute
# per Wine process in its memory-map bookkeeping; qemu 10, from the release's
# backports suite, starts a 32-bit Wine program in about a second.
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

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
backports="${codename}-backports"
apt_updated=0
apt_update() { ((apt_updated)) || { apt-get update -qq; apt_updated=1; }; }

# 32-bit packages (wine32:i386) need the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root "add the i386 architecture for 32-bit Wine"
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
  echo "setup: added $backports from $archive"
  apt_updated=0
fi

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  need_root "install packages"
  export DEBIAN_FRONTEND=noninteractive
  apt_update
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

qemu_upgraded=0
if [ "$(qemu_major || true)" = "" ] || [ "$(qemu_major)" -lt "$min_qemu_major" ]; then
  echo "setup: installing qemu-user from $backports (qemu-i386 $(qemu_major || true) is older than $min_qemu_major)"
  need_root "install qemu-user from $backports"
  export DEBIAN_FRONTEND=noninteractive
  apt_update
  apt-get install -y -qq --no-install-recommends -t "$backports" qemu-user
  qemu_upgraded=1
fi
[ "$(qemu_major)" -ge "$min_qemu_major" ] || fail "qemu-i386 $min_qemu_major or later is needed; found $(qemu_major)"

# binfmt_misc: mounted where the kernel expects it, and i386 ELF programs
# sent to qemu-i386. The F flag opens the emulator now, so a registration made
# before an upgrade keeps the old one: register again after an upgrade.
if [ ! -e "$binfmt_dir/register" ]; then
  need_root "mount binfmt_misc"
  mount -t binfmt_misc binfmt_misc "$binfmt_dir" || fail "cannot mount binfmt_misc on $binfmt_dir"
fi
qemu=$(command -v qemu-i386)
entry="$binfmt_dir/qemu-i386"
if [ -e "$entry" ] && { ((qemu_upgraded)) || ! grep -qx "interpreter $qemu" "$entry" ||
                        ! grep -qx "flags: POCF" "$entry" || ! grep -qx enabled "$entry"; }; then
  need_root "register qemu-i386 again"
  echo -1 > "$entry"
fi
if [ ! -e "$entry" ]; then
  need_root "register qemu-i386 with binfmt_misc"
  printf ':qemu-i386:M::%s:%s:%s:POCF' "$i386_magic" "$i386_mask" "$qemu" > "$binfmt_dir/register" ||
    fail "cannot register qemu-i386 with binfmt_misc"
fi
[ -x /usr/lib/wine/wine ] || fail "32-bit Wine's loader /usr/lib/wine/wine is missing (package wine32:i386)"
