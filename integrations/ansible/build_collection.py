#!/usr/bin/env python3
"""Builds the collection archive with ansible-galaxy and gives it the same
bytes whenever the sources are the same: ansible-galaxy stamps the archive's
members and its gzip header with the time of the build and the files' own
times, so every member's time here becomes SOURCE_DATE_EPOCH (the latest
commit's time when unset) and the gzip header holds that time and no name.
The members, their order, contents, modes and owners stay as ansible-galaxy
made them.

    build_collection.py [OUTPUT_DIR]      (default: the current directory)
"""

import gzip
import io
import os
import subprocess
import sys
import tarfile
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def source_date_epoch():
    if 'SOURCE_DATE_EPOCH' in os.environ:
        return int(os.environ['SOURCE_DATE_EPOCH'])
    commit_time = subprocess.run(['git', '-C', HERE, 'log', '-1', '--format=%ct'],
                                 check=True, capture_output=True, text=True).stdout
    return int(commit_time)


def normalised(archive, epoch):
    """The tar stream of the archive with every member's time set to epoch."""
    stream = io.BytesIO()
    with tarfile.open(archive, 'r:gz') as old, \
            tarfile.open(fileobj=stream, mode='w', format=tarfile.PAX_FORMAT) as new:
        for member in old.getmembers():
            member.mtime = epoch
            # A file's time with a fraction travels in an extended header.
            for field in ('mtime', 'atime', 'ctime'):
                member.pax_headers.pop(field, None)
            new.addfile(member, old.extractfile(member) if member.isfile() else None)
    return stream.getvalue()


def main():
    output = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
    epoch = source_date_epoch()
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(['ansible-galaxy', 'collection', 'build', '--force', '--output-path', scratch, HERE],
                       check=True, stdout=subprocess.DEVNULL)
        [name] = os.listdir(scratch)
        data = normalised(os.path.join(scratch, name), epoch)
    os.makedirs(output, exist_ok=True)
    target = os.path.join(output, name)
    with open(target, 'wb') as f:
        with gzip.GzipFile(filename='', mode='wb', fileobj=f, mtime=epoch, compresslevel=9) as compressed:
            compressed.write(data)
    print(target)


if __name__ == '__main__':
    main()
