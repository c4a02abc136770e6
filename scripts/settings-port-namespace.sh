#!/usr/bin/env bash
# Runs a command in the mount namespace it was started in (unshare -m), where
# a pseudo-terminal looks like a USB serial adapter (1a86:7523) at
# /dev/ttyUSB9: its device entry in /sys/class/tty and the udev database,
# and /dev/ttyUSB9 pointing at the pseudo-terminal. Nothing outside the
# namespace changes. Started by scripts/peers.sh (peers_program_command).
#
#   unshare -m --propagation private settings-port-namespace.sh FOLDER PTY COMMAND...
set -euo pipefail
folder=$1 pty=$2
shift 2
rm -rf "$folder"
mkdir -p "$folder/dev-upper" "$folder/dev-work" "$folder/dev-lower"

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

# /dev as before, with ttyUSB9 added on top.
mount --rbind /dev "$folder/dev-lower"
mount -t overlay overlay -o "lowerdir=$folder/dev-lower,upperdir=$folder/dev-upper,workdir=$folder/dev-work" /dev
for sub in pts shm mqueue hugepages; do
    if [[ -d $folder/dev-lower/$sub ]] && mountpoint -q "$folder/dev-lower/$sub"; then
        mount --rbind "$folder/dev-lower/$sub" "/dev/$sub"
    fi
done
ln -s "$pty" /dev/ttyUSB9
exec "$@"
