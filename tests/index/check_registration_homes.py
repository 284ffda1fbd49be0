#!/usr/bin/env python3
"""Checks the index of generated/default/README.md against the code.

Usage: check_registration_homes.py

Every registration of the game's code (VDK_GUEST_FUNCTION at an Entry constant, an EntrySet or an
address; VDK_GUEST_SLOT at a table slot; either also inside a macro the file defines and invokes)
is joined with the entry map (entries/entries.tsv in ../shared beside the repository),
which names the subsystem that owns the address or slot. The registering file must lie in a folder
(or be a file) that the index gives that subsystem; an address several subsystems own may lie in
the home of any of them. Addresses the entry map does not know (the platform layer's own entries,
functions reached only through tables the map misses) are not checked, and neither are entries
whose address the code computes (template constants): the count of those is printed. The check
also fails when the index names a folder or file that does not exist.

Exits 0 when all holds, 1 on a failure, 77 (skipped) when the entry map is not found.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'scripts', 'lib'))
from shared_tables import find_shared  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
GAME = os.path.join(ROOT, 'generated', 'default')
INDEX = os.path.join(GAME, 'README.md')
SKIPPED = 77

# Registrations that lie outside their owner's home today, each with the reason; a row goes when
# its code moves to its owner's folder. (address, registering file under generated/default)
KNOWN_EXCEPTIONS = {
    # The sound engine's empty routine: its first address is the back end's, which has no folder
    # yet; the set moves to the back end's folder with it.
    (0x821436E0, 'sound/api/ignored_sound_calls.cpp'),
    # The point by matrix of the scene passes, (point, matrix, out) stored component by
    # component: the entry map gives its address to the geometry code, whose point transform of
    # the same name (out, matrix, point) has no entry of its own.
    (0x821E1700, 'render/passes/small_routines.cpp'),
    # The blend group's record-word routine: the entry map gives its address to the animation
    # layer's word getter of the same name, which has no address of its own; the address lies in
    # the blend slots' code beside its twin at 0x82237498.
    (0x82237490, 'engine/scene/scene_blend_slots.cpp'),
    # The game-side voice's base construction and destruction (every slot's embedded list head is
    # built and torn down with them): entries.tsv gives both addresses to the back end's voice
    # wrapper, which is another class with constructors of its own.
    (0x821452A8, 'sound/api/voice.cpp'),
    (0x82145C28, 'sound/api/voice.cpp'),
}
# One body registered at the identical routines of several subsystems (an EntrySet of one
# file): each address is excepted with its set until every owner registers its own.
for _address in (0x82243FE8, 0x82266828, 0x82268810, 0x8226B640, 0x8226B648, 0x822512C8,
                 0x82243FF0, 0x82266830, 0x82268818, 0x82269118, 0x8226B638, 0x8226B678,
                 0x8226B630, 0x82243FF8, 0x82244008):
    KNOWN_EXCEPTIONS.add((_address, 'engine/objects/accessors/record_readers.cpp'))


def read_index(path):
    """{subsystem number: [home paths under generated/default]} from the index's table."""
    homes = {}
    row = re.compile(r'^\|\s*(\d+)\s*\|[^|]*\|([^|]*)\|')
    with open(path, encoding='utf-8') as index:
        for line in index:
            m = row.match(line)
            if m:
                homes[int(m.group(1))] = re.findall(r'`([^`]+)`', m.group(2))
    return homes


def entry_address(binding):
    """The table entry's address of a binding 'slot:<table>@<address>/<stride>/<index>+<offset>'."""
    m = re.match(r'slot:\w+@(0x[0-9A-Fa-f]+)/(\d+)/(\d+)(?:\+(\d+))?$', binding)
    if not m:
        return None
    return int(m.group(1), 16) + int(m.group(2)) * int(m.group(3)) + int(m.group(4) or 0)


def read_owners(path):
    """{'address' or 'slot': {address: {subsystem numbers}}} from the entry map."""
    owners = {'address': {}, 'slot': {}}
    with open(path, encoding='utf-8') as entries:
        header = entries.readline().rstrip('\n').split('\t')
        column = {name: i for i, name in enumerate(header)}
        for line in entries:
            fields = line.rstrip('\n').split('\t')
            if len(fields) < len(header):
                continue
            subsystem = re.match(r'\s*(\d+)\s*:', fields[column['subsystem']])
            if not subsystem:
                continue
            number = int(subsystem.group(1))
            address = fields[column['address']].strip()
            if address:
                owners['address'].setdefault(int(address, 16), set()).add(number)
            slot = entry_address(fields[column['binding']].strip())
            if slot is not None:
                owners['slot'].setdefault(slot, set()).add(number)
    return owners


ENTRY = re.compile(r'Entry<\s*(0x[0-9A-Fa-f]{8})\s*,[^;]*?>\s*(k\w+)\s*(?:\{\s*\})?\s*;', re.S)
ENTRY_SET = re.compile(r'EntrySet<([^;]*?)>\s*(k\w+)\s*;', re.S)
TABLE = re.compile(r'ImageTable\s+(k\w+)\s*\{\s*(0x[0-9A-Fa-f]+)\s*,\s*(\w+)\s*,\s*\w+\s*'
                   r'(?:,\s*(\w+)\s*)?\}')
INCLUDE = re.compile(r'#include\s+"([^"]+)"')
DEFINE = re.compile(r'^[ \t]*#define[ \t]+(\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)', re.M)
FUNCTION = re.compile(r'VDK_GUEST_FUNCTION\(\s*([^,]+?)\s*,\s*([^)]+?)\s*\)')
SLOT = re.compile(r'VDK_GUEST_SLOT\(\s*([\w:]+)\s*,\s*(\w+)\s*,\s*([^)]+?)\s*\)')


class Code:
    """The constants and includes of every file of the game's code."""

    def __init__(self):
        self.text = {}
        for folder, _, names in os.walk(GAME):
            for name in names:
                if name.endswith(('.h', '.cpp')):
                    path = os.path.join(folder, name)
                    with open(path, encoding='utf-8') as source:
                        self.text[os.path.relpath(path, GAME).replace(os.sep, '/')] = source.read()
        self.entries, self.sets, self.tables, self.includes = {}, {}, {}, {}
        self.everywhere = {'entry': {}, 'set': {}, 'table': {}}
        for file, text in self.text.items():
            self.entries[file] = {m.group(2): int(m.group(1), 16) for m in ENTRY.finditer(text)}
            self.sets[file] = {m.group(2): [x.strip() for x in m.group(1).split(',')]
                               for m in ENTRY_SET.finditer(text)}
            self.tables[file] = {}
            for m in TABLE.finditer(text):
                stride = int(m.group(3), 0) if m.group(3)[0].isdigit() else None
                offset = int(m.group(4), 0) if m.group(4) and m.group(4)[0].isdigit() else 0
                if stride is not None:
                    self.tables[file][m.group(1)] = (int(m.group(2), 16), stride, offset)
            self.includes[file] = [i for i in INCLUDE.findall(text) if i in self.text]
            for kind, found in (('entry', self.entries[file]), ('set', self.sets[file]),
                                ('table', self.tables[file])):
                for name, value in found.items():
                    self.everywhere[kind].setdefault(name, []).append(value)

    def visible(self, file):
        """The file, then what it includes, nearest first."""
        seen, order, queue = {file}, [file], [file]
        while queue:
            for included in self.includes[queue.pop(0)]:
                if included not in seen:
                    seen.add(included)
                    order.append(included)
                    queue.append(included)
        return order

    def lookup(self, kind, name, file):
        """A constant's value as the registering file sees it, or None."""
        table = {'entry': self.entries, 'set': self.sets, 'table': self.tables}[kind]
        for seen in self.visible(file):
            if name in table[seen]:
                return table[seen][name]
        values = self.everywhere[kind].get(name, [])
        return values[0] if len(values) == 1 or (values and values.count(values[0]) ==
                                                    len(values)) else None

    def addresses(self, given, file, depth=0):
        """The addresses an Entry constant, EntrySet or literal names; None when unknown."""
        name = given.strip().split('::')[-1]
        if re.fullmatch(r'0x[0-9A-Fa-f]+', name):
            return [int(name, 16)]
        if not re.fullmatch(r'\w+', name):
            return None
        address = self.lookup('entry', name, file)
        if address is not None:
            return [address]
        members = self.lookup('set', name, file)
        if members is None or depth > 4:
            return None
        out = []
        for member in members:
            found = self.addresses(member, file, depth + 1)
            if found is None:
                return None
            out += found
        return out

    def registrations(self):
        """(kind, address or None, file, registration text) for every registration."""
        for file, text in self.text.items():
            text = re.sub(r"^[ \t]*#define(?:[^\n]*\\\n)*[^\n]*", "", text, flags=re.M) + \
                expand_macros(text)
            for m in FUNCTION.finditer(text):
                found = self.addresses(m.group(1), file)
                for address in found or [None]:
                    yield 'address', address, file, m.group(0)
            for m in SLOT.finditer(text):
                table = self.lookup('table', m.group(1).split('::')[-1], file)
                slot = int(m.group(2), 0) if m.group(2)[0].isdigit() else None
                address = None
                if table is not None and slot is not None:
                    address = table[0] + table[1] * slot + table[2]
                yield 'slot', address, file, m.group(0)


def expand_macros(text):
    """The registrations of the file's macros, expanded at each invocation."""
    out = []
    for m in DEFINE.finditer(text):
        name, body = m.group(1), m.group(3).replace('\\\n', ' ')
        if 'VDK_GUEST_' not in body:
            continue
        params = [p.strip() for p in m.group(2).split(',')]
        for call in re.finditer(r'^[ \t]*' + name + r'\(([^;]*?)\)\s*;', text, re.M):
            args = [a.strip() for a in call.group(1).split(',')]
            if len(args) != len(params):
                continue
            expanded = re.sub(r'\s*##\s*', '##', body)
            for param, arg in zip(params, args):
                expanded = re.sub(r'(?<!\w)' + param + r'(?!\w)', arg, expanded)
            out.append(expanded.replace('##', ''))
    return '\n'.join(out)


def inside(file, home):
    home = home.rstrip('/')
    return file == home or file.startswith(home + '/')


def main():
    entries = find_shared('entries', 'entries.tsv')
    if entries is None:
        print('entry map (entries/entries.tsv in ../shared) not found beside the '
              'repository: the index check is skipped')
        return SKIPPED

    failures = []
    homes = read_index(INDEX)
    if not homes:
        failures.append(f'{INDEX}: no subsystem table found')
    for number in sorted(homes):
        for home in homes[number]:
            path = os.path.join(ROOT, home[1:]) if home.startswith('/') else \
                os.path.join(GAME, home)
            if not os.path.exists(path):
                failures.append(f'subsystem {number}: the index names {home}, which does not exist')

    owners = read_owners(entries)
    checked = unresolved = 0
    excepted = set()
    for kind, address, file, text in Code().registrations():
        if address is None:
            unresolved += 1
            continue
        owning = owners[kind].get(address)
        if not owning:
            continue
        checked += 1
        if any(inside(file, home) for number in owning for home in homes.get(number, [])):
            continue
        if (address, file) in KNOWN_EXCEPTIONS:
            excepted.add((address, file))
            continue
        where = '; '.join(f'{n}: ' + (', '.join(homes.get(n, [])) or 'no home')
                          for n in sorted(owning))
        failures.append(f'0x{address:08X} ({text}) is registered in {file}, outside the home of '
                        f'its owner ({where})')
    for stale in sorted(set(KNOWN_EXCEPTIONS) - excepted):
        print(f'note: 0x{stale[0]:08X} in {stale[1]} is no longer an exception: remove its row')

    for failure in failures:
        print(failure)
    print(f'{checked} registrations checked against {len(homes)} subsystems of the index '
          f'({unresolved} at addresses of our own, which the entry map cannot know, not checked), {len(excepted)} known '
          f'exceptions, {len(failures)} failures')
    return 1 if failures or checked == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
