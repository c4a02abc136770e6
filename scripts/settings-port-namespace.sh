#!/usr/bin/env bash
# Runs a command in the mount namespace it was started in (unshare -m, or as
# a normal user unshare --user --map-root-user -m), where a pseudo-terminal
# looks like a USB serial adapter (1a86:7523) at /dev/ttyUSB9: its device
# entry in /sys/class/tty and the udev database, and /dev/ttyUSB9 pointing at
# the pseudo-terminal. Nothing outside the namespace changes. Started by
# scripts/peers.sh (peers_program_command).
#
#   unshare -m --propagation private settings-port-namespace.sh FOLDER PTY COMMAND...
set -euo pipefail
folder=$1 pty=$2
shift 2
rm -rf "$folder"

# The adapter and its tty, where the system's virtual ttys were.
mount -t tmpfs none /sys/devices/virtual/tty
adapter=/sys/devices/virtual/tty/usb1-1:1.0
mkdir -p "$adapter/ttyUSB9"
printf 'DEVTYPE=usb_interface\nPRODUCT=1a86/7523/264\n' >"$adapter/uevent"
ln -s /sys/bus/usb "$adapter/subsystem"
printf 'MAJOR=188\nMINOR=9\nDEVNAME=ttyUSB9\n' >"$adapter/ttyUSB9/uevent"
echo 188:9 >"$adapter/ttyUSB9/dev"
ln -s /sys/class/tty "$adapter/ttyUSB9/subsystem"
mount -t tmpfs none /sys/class/tty
ln -s "$adapter/ttyUSB9" /sys/class/tty/ttyUSB9

# What udev would have recorded for it.
mount -t tmpfs none /run
mkdir -p /run/udev/data /run/lock
printf 'I:1\nE:ID_VENDOR_ID=1a86\nE:ID_MODEL_ID=7523\nE:ID_MODEL=USB_Serial\nE:ID_VENDOR=QinHeng\nE:ID_SERIAL_SHORT=RKA310E2E\n' \
    >/run/udev/data/c188:9

# /dev as before, with ttyUSB9 added: a folder of its own whose entries lead
# to the system's. Device nodes are opened where they lie, on the system's
# /dev: a file system mounted inside a user namespace (an overlay, a tmpfs)
# never lets its own device nodes be opened. The folder is not sticky, since
# an entry of another owner in a sticky folder may not be opened for writing.
mkdir -p "$folder/dev"
mount --rbind /dev "$folder/dev"
mount -t tmpfs -o mode=755 none /dev
ln -s "$folder"/dev/* /dev/
ln -s "$pty" /dev/ttyUSB9

# A normal user was root here only for the mounts: the program runs as that
# user again (a user namespace inside this one), as the peers outside it, the
# private bus among them, know it.
read -r _ uid _ </proc/self/uid_map
read -r _ gid _ </proc/self/gid_map
if [[ $uid != 0 ]]; then
    exec unshare --user --map-user="$uid" --map-group="$gid" "$@"
fi
exec "$@"
