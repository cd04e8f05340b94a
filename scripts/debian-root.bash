# Sourced by the scripts that make minimal Debian roots (fresh-check, check-package). They call
# undoRoots on exit: every mount made here is undone and every root removed, even on failure.

DebianRoots=()
DebianMounts=()

# debianMirror: the mirror that apt uses here for Debian itself (not its security archive).
debianMirror() {
  local mirror
  mirror=$(
    {
      cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true
    } | awk '$1 == "URIs:" || $1 == "deb" { print $2 }' | grep -v -- '-security' | head -n 1 || true
  )
  echo "${mirror:-http://deb.debian.org/debian}"
}

# makeRoot RELEASE FOLDER: a minbase root of RELEASE from the mirror, with this machine's name
# server; debootstrap's log is shown only when it fails. The root's apt accepts a Release file past
# its Valid-Until date: a mirror may serve a snapshot of unstable older than that, and the root is
# thrown away after the check.
makeRoot() {
  local release=$1 root=$2 log
  DebianRoots+=("$root")
  log=$(mktemp)
  if ! debootstrap --variant=minbase "$release" "$root" "$(debianMirror)" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99calculator-snapshot"
}

# mountSystem ROOT: /proc, /sys, /dev, its terminals and shared memory inside ROOT.
mountSystem() {
  local root=$1
  mount -t proc proc "$root/proc" && DebianMounts+=("$root/proc")
  mount -t sysfs sysfs "$root/sys" && DebianMounts+=("$root/sys")
  mount --bind /dev "$root/dev" && DebianMounts+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && DebianMounts+=("$root/dev/pts")
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" && DebianMounts+=("$root/dev/shm")
}

# undoRoots: stops whatever still runs inside a root (a daemon that a test left behind would be
# a fault of its own, and is named), undoes the mounts, last first, and removes the roots.
undoRoots() {
  local pid link root i
  for root in "${DebianRoots[@]}"; do
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      link=$(readlink "/proc/$pid/root" 2>/dev/null) || continue
      if [ "$link" = "$root" ]; then
        echo "Still running inside $root, stopped: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
        kill -KILL "$pid" 2>/dev/null || true
      fi
    done
  done
  for ((i = ${#DebianMounts[@]} - 1; i >= 0; i--)); do
    umount "${DebianMounts[i]}" 2>/dev/null || umount -l "${DebianMounts[i]}" || true
  done
  DebianMounts=()
  for root in "${DebianRoots[@]}"; do
    if grep -q " $root/" /proc/mounts; then
      echo "Not removing $root: something is still mounted there" >&2
      continue
    fi
    rm -rf --one-file-system "$root"
  done
  DebianRoots=()
}
