#!/usr/bin/env python3
"""Lists the guest entries that code of the given folders calls and that no registration serves.

Usage: unregistered-entries.py [folder under generated/default ...]  (default: the script folders)

An entry counts as called when its Entry constant is called (`kName(`) in a file of the folders; as
served when a VDK_GUEST_FUNCTION anywhere in generated/default registers it, directly or as a
member of an EntrySet. Names resolve in the registering file first (EntrySet names repeat across
subsystems). Prints one line per address: the address, then the calling constant and files.
"""
import collections
import glob
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'generated', 'default')
FOLDERS = sys.argv[1:] or ['script/interpreter', 'script/builtins', 'script/typed_values',
                           'script/vectors', 'script/view_control']

ENTRY = re.compile(r'Entry<\s*(0x[0-9A-Fa-f]{8})\s*,[^;]*?>\s*(k\w+)\s*;', re.S)
ENTRY_SET = re.compile(r'EntrySet<([^;]*?)>\s*(k\w+)\s*;', re.S)
REGISTRATION = re.compile(r'VDK_GUEST_FUNCTION\(\s*([\w:]+)\s*,')


def main():
    files = glob.glob(ROOT + '/**/*.h', recursive=True) + glob.glob(ROOT + '/**/*.cpp',
                                                                      recursive=True)
    entries = collections.defaultdict(set)  # constant name -> addresses
    sets = {}
    sources = {}
    for path in files:
        text = open(path, encoding='utf-8').read()
        sources[path] = text
        for m in ENTRY.finditer(text):
            entries[m.group(2)].add(int(m.group(1), 16))
        for m in ENTRY_SET.finditer(text):
            sets[m.group(2)] = [x.strip() for x in m.group(1).split(',')]

    def addresses(name, local_entries, local_sets):
        name = re.sub(r'\{\}$', '', name.split('::')[-1])
        if name.startswith('0x'):
            return {int(name, 16)}
        if name in local_sets or name in sets:
            members = local_sets.get(name) or sets[name]
            out = set()
            for member in members:
                out |= addresses(member, local_entries, local_sets)
            return out
        if name in local_entries:
            return {local_entries[name]}
        return entries.get(name, set())

    served = set()
    for path, text in sources.items():
        local_entries = {m.group(2): int(m.group(1), 16) for m in ENTRY.finditer(text)}
        local_sets = {m.group(2): [x.strip() for x in m.group(1).split(',')]
                      for m in ENTRY_SET.finditer(text)}
        for m in REGISTRATION.finditer(text):
            served |= addresses(m.group(1), local_entries, local_sets)

    called = collections.defaultdict(set)
    for path, text in sources.items():
        relative = os.path.relpath(path, ROOT)
        if not any(relative.startswith(folder + '/') for folder in FOLDERS):
            continue
        for m in re.finditer(r'\b(k[A-Z]\w*)\s*\(', text):
            for address in entries.get(m.group(1), ()):
                if address not in served:
                    called[address].add((m.group(1), relative))
    for address in sorted(called):
        uses = sorted(called[address])
        print(f'0x{address:08X} {uses[0][0]} ' + ' '.join(sorted({u[1] for u in uses})))


if __name__ == '__main__':
    main()
