#!/usr/bin/env python3
"""Sets the Installed-Size of a .deb from what the package installs.

    installed_size.py <package.deb>

cpack adds up the sizes its staging folder reports, folders included, and a folder's size is
whatever the filesystem under the build says (4096 on ext4, a few dozen bytes on tmpfs, others
elsewhere), so the same files gave other control data, and other package bytes, from one build
folder to the next. Here the field is counted from the data archive's own members the way
dpkg-gencontrol counts a package: each regular file or symbolic link in whole KiB rounded up,
each folder or other member 1 KiB. The control archive is written again with the same member
headers; the other members and the archive's headers stay as they are.
"""
import gzip
import io
import os
import re
import sys
import tarfile


def ar_members(data):
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    members, offset = [], 8
    while offset < len(data):
        header = data[offset:offset + 60]
        if len(header) != 60 or header[58:60] != b"`\n":
            raise ValueError(f"no member header at byte {offset}")
        size = int(header[48:58])
        members.append((header, data[offset + 60:offset + 60 + size]))
        offset += 60 + size + size % 2
    return members


def installed_kib(data_archive):
    total = 0
    with tarfile.open(fileobj=io.BytesIO(data_archive), mode="r:*") as tar:
        for member in tar:
            if member.isreg():
                total += (member.size + 1023) // 1024
            elif member.issym():
                total += (len(member.linkname.encode()) + 1023) // 1024
            else:
                total += 1
    return total


def with_installed_size(control_archive, kib):
    source = tarfile.open(fileobj=io.BytesIO(gzip.decompress(control_archive)), mode="r:")
    out = io.BytesIO()
    with source, tarfile.open(fileobj=out, mode="w:", format=tarfile.GNU_FORMAT) as tar:
        for member in source:
            content = source.extractfile(member).read() if member.isreg() else None
            if member.name in ("./control", "control"):
                text, count = re.subn(rb"(?m)^Installed-Size: .*$", b"Installed-Size: %d" % kib,
                                      content)
                if count != 1:
                    raise ValueError("the control file has no single Installed-Size field")
                content = text
                member.size = len(content)
            tar.addfile(member, io.BytesIO(content) if content is not None else None)
    # No name and no time stamp in the gzip header, so the same control data gives the same bytes.
    return gzip.compress(out.getvalue(), compresslevel=9, mtime=0)


def main(path):
    with open(path, "rb") as f:
        members = ar_members(f.read())
    names = [header[:16].rstrip(b" ").rstrip(b"/") for header, _ in members]
    data = next((body for name, (_, body) in zip(names, members) if name.startswith(b"data.tar")),
                None)
    if data is None or b"control.tar.gz" not in names:
        raise ValueError("no control.tar.gz or data archive")
    out = bytearray(b"!<arch>\n")
    for name, (header, body) in zip(names, members):
        if name == b"control.tar.gz":
            body = with_installed_size(body, installed_kib(data))
            header = header[:48] + b"%-10d" % len(body) + header[58:]
        out += header + body + (b"\n" if len(body) % 2 else b"")
    with open(path + ".tmp", "wb") as f:
        f.write(out)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: installed_size.py <package.deb>")
    try:
        main(sys.argv[1])
    except (OSError, ValueError, tarfile.TarError) as e:
        sys.exit(f"installed_size.py: {sys.argv[1]}: {e}")
