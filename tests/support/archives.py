"""The release's zips and their SHA256SUMS, for the checks written in
Python."""
import hashlib
import os
import pathlib
import time
import zipfile


def sums_check(folder):
    """SHA256SUMS in FOLDER lists every other file below FOLDER, each with
    its sum."""
    folder = pathlib.Path(folder)
    listed = set()
    for line in (folder / "SHA256SUMS").read_text().splitlines():
        digest, name = line.split("  ", 1)
        listed.add(name)
        if hashlib.sha256((folder / name).read_bytes()).hexdigest() != digest:
            return False
    files = {str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file()}
    return listed == files - {"SHA256SUMS"}


def top_folder(archive):
    """The one folder that every file of the release zip ARCHIVE (a ZipFile)
    is in, named as the zip is."""
    top = pathlib.Path(archive.filename).stem
    outside = [n for n in archive.namelist() if not n.startswith(top + "/")]
    if outside:
        raise AssertionError(f"{pathlib.Path(archive.filename).name} holds files outside its folder {top}/: "
                             + ", ".join(outside))
    return top


def read_from_zip(zip_path, name):
    """The bytes of the file NAME, in the zip ZIP_PATH's folder."""
    with zipfile.ZipFile(zip_path) as archive:
        return archive.read(f"{top_folder(archive)}/{name}")


def unzip(zip_path, folder):
    """ZIP_PATH unpacked into FOLDER as unzip does it: each file with the time
    the zip gives it, not the time of unpacking. A build that installs over
    the unpacked files then sees every file it changes as newer. Gives the
    zip's own folder, in FOLDER."""
    with zipfile.ZipFile(zip_path) as archive:
        top = top_folder(archive)
        archive.extractall(folder)
        for info in archive.infolist():
            stamp = time.mktime(info.date_time + (0, 0, -1))
            os.utime(pathlib.Path(folder) / info.filename, (stamp, stamp))
    return pathlib.Path(folder) / top
