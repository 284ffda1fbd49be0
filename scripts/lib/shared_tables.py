"""Finds the project's shared description tables kept in ../shared beside the repository.

find_shared('entries', 'entries.tsv') looks for that path one folder below ../shared, beside this
checkout first, then beside the repository a worktree belongs to; None when neither has it.
"""
import glob
import os
import subprocess

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))


def _shared_folders():
    folders = [os.path.join(ROOT, '..', 'shared')]
    try:
        common = subprocess.run(['git', '-C', ROOT, 'rev-parse', '--path-format=absolute',
                                 '--git-common-dir'], capture_output=True, text=True, check=True,
                                timeout=60).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        common = ''
    if common:
        folders.append(os.path.join(os.path.dirname(common), '..', 'shared'))
    return folders


def find_shared(*tail):
    for folder in _shared_folders():
        found = sorted(p for p in glob.glob(os.path.join(glob.escape(folder), '*', *tail))
                       if os.path.isfile(p))
        if found:
            return os.path.normpath(found[0])
    return None
