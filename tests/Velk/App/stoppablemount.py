"""A FUSE file system of one folder holding one empty file and the empty folders tab-1, tab-2…, served by a child process that can be
stopped or killed. Files can be made in the folder, written, read back and renamed (a downloads folder), kept in memory.

Stopped with SIGSTOP, the mount answers nothing: every stat, lookup or realpath of a path on it waits
in the kernel, as on a network mount whose server went away. Killed, every access to it fails with
"transport endpoint is not connected", as on a mount whose server died. Speaks the kernel's FUSE protocol on
/dev/fuse itself, so it needs neither libfuse nor fusermount, but it needs root: run the test in a
mount namespace of its own (unshare --mount), so that the mount is gone with the test whatever happens.
"""
import ctypes
import errno
import os
import re
import select
import signal
import struct
import sys
import tempfile
import time

IN_HEADER = struct.Struct("<IIQQIIIHH")
OUT_HEADER = struct.Struct("<IiQ")
# ino, size, blocks, atime, mtime, ctime, their nanoseconds, mode, nlink, uid, gid, rdev, blksize, flags
ATTR = struct.Struct("<QQQQQQIIIIIIIIII")

LOOKUP, FORGET, GETATTR, OPEN, READ, STATFS, RELEASE, FLUSH, INIT, OPENDIR, READDIR, RELEASEDIR, ACCESS, \
    INTERRUPT, BATCH_FORGET = 1, 2, 3, 14, 15, 17, 18, 25, 26, 27, 28, 29, 34, 36, 42
SETATTR, UNLINK, WRITE, FSYNC, CREATE, RENAME2 = 4, 10, 16, 20, 35, 45
RENAME_NOREPLACE = 1
# fuse_create_in before the name; fuse_write_in and fuse_read_in before the data; fuse_rename2_in
# before the two names.
CREATE_IN = struct.Struct("<IIII")
RENAME2_IN = struct.Struct("<QII")
WRITE_IN = struct.Struct("<QQIIQII")
READ_IN = struct.Struct("<QQIIQII")
ROOT, FOLDER, FILE = 1, 2, 3
# The folders "tab-N" in the folder, N up to 999, are inodes TABS + N.
TABS = 100
FOLDER_NAME = b"work"
FILE_NAME = b"README.md"


# The files made in the folder: their inodes from MADE on, by name, and their contents by inode.
MADE = 10000
made_names = {}
made_contents = {}


def attr(inode):
    now = 0
    is_file = inode == FILE or inode in made_contents
    mode, links = (0o100644, 1) if is_file else (0o40755, 2)
    size = len(made_contents.get(inode, b""))
    return ATTR.pack(inode, size, 0, now, now, now, 0, 0, 0, mode, links, 0, 0, 0, 4096, 0)


def answer(request, inode, data):
    """The reply's body to one request, None for none; nothing is cached, so every question comes here."""
    length, opcode, unique, node, *_ = request
    body = data[IN_HEADER.size:]
    if opcode == CREATE and node == FOLDER:
        name = body[CREATE_IN.size:].split(b"\0", 1)[0]
        if name in made_names:
            return -errno.EEXIST
        made = MADE + len(made_names)
        made_names[name] = made
        made_contents[made] = bytearray()
        return struct.pack("<QQQQII", made, 0, 0, 0, 0, 0) + attr(made) + struct.pack("<QII", 0, 0, 0)
    if opcode == WRITE and node in made_contents:
        _, offset, size, *_ = WRITE_IN.unpack_from(body)
        content = made_contents[node]
        chunk = body[WRITE_IN.size:WRITE_IN.size + size]
        content[len(content):] = bytes(max(0, offset - len(content)))
        content[offset:offset + len(chunk)] = chunk
        return struct.pack("<II", len(chunk), 0)
    if opcode == READ and node in made_contents:
        _, offset, size, *_ = READ_IN.unpack_from(body)
        return bytes(made_contents[node][offset:offset + size])
    if opcode == UNLINK and node == FOLDER:
        name = body.split(b"\0", 1)[0]
        if name not in made_names:
            return -errno.ENOENT
        made_contents.pop(made_names.pop(name), None)
        return b""
    if opcode == RENAME2 and node == FOLDER:
        new_folder, flags, _ = RENAME2_IN.unpack_from(body)
        old, new = body[RENAME2_IN.size:].split(b"\0")[:2]
        if new_folder != FOLDER or old not in made_names:
            return -errno.ENOENT
        if new in made_names:
            if flags & RENAME_NOREPLACE:
                return -errno.EEXIST
            made_contents.pop(made_names.pop(new), None)
        made_names[new] = made_names.pop(old)
        return b""
    if opcode == SETATTR:
        return struct.pack("<QII", 0, 0, 0) + attr(node)
    if opcode == FSYNC:
        return b""
    if opcode == INIT:
        # 7.31, no optional features, 128 KiB writes.
        return struct.pack("<IIIIHHIIHHII6I", 7, 31, 0, 0, 16, 12, 131072, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    if opcode == LOOKUP:
        return struct.pack("<QQQQII", inode, 0, 0, 0, 0, 0) + attr(inode) if inode else -errno.ENOENT
    if opcode == GETATTR:
        return struct.pack("<QII", 0, 0, 0) + attr(node)
    if opcode in (OPENDIR, OPEN):
        return struct.pack("<QII", 0, 0, 0)
    if opcode in (READ, READDIR, RELEASEDIR, RELEASE, FLUSH, ACCESS):
        return b""
    if opcode == STATFS:
        return bytes(80)
    if opcode in (FORGET, BATCH_FORGET, INTERRUPT):
        return None
    return -errno.ENOSYS


def serve(device, stop):
    # Asked to stop (a byte on `stop`), the server stops itself only while it holds no request, never
    # between reading one and answering it: the kernel lets no process that waits on a request the server
    # has read be killed, and a test must be able to end velk-app whatever it asked.
    while True:
        ready, _, _ = select.select([device, stop], [], [])
        if stop in ready:
            os.read(stop, 1)
            os.kill(os.getpid(), signal.SIGSTOP)
            continue
        try:
            data = os.read(device, 1 << 20)
        except OSError as error:
            if error.errno == errno.ENODEV:  # unmounted
                return
            if error.errno in (errno.EINTR, errno.ENOENT, errno.EAGAIN):
                continue
            raise
        request = IN_HEADER.unpack_from(data)
        name = data[IN_HEADER.size:].split(b"\0", 1)[0] if request[1] == LOOKUP else b""
        inode = 0
        if request[1] == LOOKUP:
            inode = {(ROOT, FOLDER_NAME): FOLDER, (FOLDER, FILE_NAME): FILE}.get((request[3], name), 0)
            if request[3] == FOLDER and name in made_names:
                inode = made_names[name]
            numbered = re.fullmatch(rb"tab-(\d{1,3})", name)
            if request[3] == FOLDER and numbered:
                inode = TABS + int(numbered.group(1))
        body = answer(request, inode, data)
        if body is None:
            continue
        if isinstance(body, int):
            os.write(device, OUT_HEADER.pack(OUT_HEADER.size, body, request[2]))
        else:
            os.write(device, OUT_HEADER.pack(OUT_HEADER.size + len(body), 0, request[2]) + body)


class StoppableMount:
    """The mount while the block runs; `folder` is the one folder on it, `file` the file in that folder."""

    def __enter__(self):
        self.point = tempfile.mkdtemp(prefix="velk-mount-")
        self.folder = os.path.join(self.point, FOLDER_NAME.decode())
        self.file = os.path.join(self.folder, FILE_NAME.decode())
        libc = ctypes.CDLL(None, use_errno=True)
        device = os.open("/dev/fuse", os.O_RDWR)
        options = f"fd={device},rootmode=40000,user_id=0,group_id=0".encode()
        if libc.mount(b"velk-test", self.point.encode(), b"fuse.velk-test", 0, options) != 0:
            raise OSError(ctypes.get_errno(), "cannot mount the test file system (is this a mount namespace "
                                              "of the test's own, as root?)")
        stop, self.stop = os.pipe()
        self.server = os.fork()
        if self.server == 0:
            try:
                os.close(self.stop)
                serve(device, stop)
            finally:
                os._exit(0)
        os.close(device)
        os.close(stop)
        if not os.path.isdir(self.folder):
            raise OSError(errno.ENOENT, "the test file system does not show its folder")
        return self

    def suspend(self):
        """The server stops (SIGSTOP) between requests: from now on nothing on the mount answers."""
        os.write(self.stop, b"s")
        while not self.stopped():
            time.sleep(0.01)

    def stopped(self):
        with open(f"/proc/{self.server}/stat") as stat:
            return stat.read().rsplit(") ", 1)[1].startswith("T")

    def resume(self):
        os.kill(self.server, signal.SIGCONT)

    def kill(self):
        """The server dies: from now on every access fails with ENOTCONN."""
        os.kill(self.server, signal.SIGKILL)
        os.waitpid(self.server, 0)
        self.server = None

    def __exit__(self, *exc):
        # Lazily: a process still waiting on the mount gets an error once the server is gone.
        libc = ctypes.CDLL(None, use_errno=True)
        libc.umount2(self.point.encode(), 2)  # MNT_DETACH
        if self.server:
            self.kill()
        os.close(self.stop)
        os.rmdir(self.point)
        return False


def run_where_a_mount_can_be_made(main, failure_type):
    """Runs a test's main with the command line's first argument, or skips it (exit 77) where no
    mount can be made: only root makes it, in a mount namespace of its own."""
    try:
        with StoppableMount():
            pass
    except OSError as error:
        print(f"SKIP: {error}")
        sys.exit(77)
    try:
        main(*sys.argv[1:2])
    except failure_type as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
