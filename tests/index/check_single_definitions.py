#!/usr/bin/env python3
"""Checks that the game's code defines every record and declares every global address once.

Usage: check_single_definitions.py

Scans the game's sources (generated/default) for
- global addresses: `GuestPtr<...> kName{0x...}`, `ImageTable kName{0x..., ...}` and
  `constexpr uint32_t kName = 0x...;` whose value lies in the image's data (below the code, or
  past the range the function table serves); table views of one image table that name different
  fields of its entries are one table. One address declared by two of them fails; a second
  name is an alias (`inline constexpr auto kOther = owner::kName;`), which the scan does not see;
- records: a struct defined at namespace level in a header. One name defined twice fails, in
  whatever namespaces (one record, one definition, included where it is needed);
- the placement table (placed_globals.h): an address written out inside one of its ranges lies in
  a file of the range's owner (the owner may split its range, as the parser does), so that no
  code chooses an address inside another owner's range;
- the image constants (image_constants.h): each is an address the image is known to use
  (known_addresses.h) and lies below the code, so the placement table's compile-time checks
  against the known addresses and the code's range keep every placed range off them.

Exits 0 when all holds, 1 on a failure, 77 (skipped) when the game's sources or the known
address list are not found.
"""
import collections
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
GAME = os.path.join(ROOT, 'generated', 'default')
KNOWN = os.path.join(GAME, 'known_addresses.h')
PLACED = os.path.join(GAME, 'placed_globals.h')
IMAGE_CONSTANTS = os.path.join(GAME, 'image_constants.h')
SKIPPED = 77

IMAGE_FIRST = 0x82000000
CODE_FIRST = 0x820E0000
SERVED_END = 0x828325E4  # one past the last address the function table serves
IMAGE_END = 0x82CE0000

TEMPLATE = r'(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*'
DECLARATIONS = [
    re.compile(r'GuestPtr<' + TEMPLATE + r'>\s+(k\w+)\s*\{\s*(0x[0-9A-Fa-f]+)\s*\}'),
    re.compile(r'ImageTable\s+(k\w+)\s*\{\s*(0x[0-9A-Fa-f]+)\s*,([^}]*)\}'),
    re.compile(r'constexpr\s+(?:std::)?uint32_t\s+(k\w+)\s*=\s*(0x[0-9A-Fa-f]+)\s*;'),
]
RECORD = re.compile(r'^struct\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{', re.M)
ADDRESS = re.compile(r'\b0x([0-9A-Fa-f]{8})\b')
PLACED_ROW = re.compile(r'inline constexpr Range (k\w+)\{(0x[0-9A-Fa-f]+),\s*([^,]+),\s*"([^"]+)"\}')


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def is_data(address):
    return IMAGE_FIRST <= address < CODE_FIRST or SERVED_END <= address < IMAGE_END


def sources():
    for folder, _, files in os.walk(GAME):
        for name in sorted(files):
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(folder, name)
                if path != KNOWN:
                    yield path


def read_known():
    with open(KNOWN, encoding='utf-8') as header:
        return {int(x, 16) for x in re.findall(r'0x([0-9A-F]{8})', header.read())}


def read_placed():
    """[(first, end, owner folder, row name)] of the placement table."""
    rows = []
    with open(PLACED, encoding='utf-8') as header:
        for m in PLACED_ROW.finditer(strip_comments(header.read())):
            size = eval(m.group(3), {'__builtins__': {}})  # an integer expression: 255 * 8
            rows.append((int(m.group(2), 16), int(m.group(2), 16) + size, m.group(4), m.group(1)))
    return rows


def line_of(text, offset):
    return text.count('\n', 0, offset) + 1


def main():
    for needed in (GAME, KNOWN, PLACED, IMAGE_CONSTANTS):
        if not os.path.exists(needed):
            print('skipped: %s not found' % needed)
            return SKIPPED
    known = read_known()
    placed = read_placed()
    failures = []
    if not placed:
        failures.append('placed_globals.h: no row found')

    globals_by_address = collections.defaultdict(list)
    records = collections.defaultdict(list)
    for path in sources():
        relative = os.path.relpath(path, GAME)
        with open(path, encoding='utf-8') as source:
            text = strip_comments(source.read())
        where = lambda offset: '%s:%d' % (relative, line_of(text, offset))
        for pattern in DECLARATIONS:
            for m in pattern.finditer(text):
                address = int(m.group(2), 16)
                if not is_data(address):
                    continue
                field = ''
                if pattern.groups == 3:  # an ImageTable: address, stride, count, field offset
                    parts = [x.strip() for x in m.group(3).split(',')]
                    field = parts[2] if len(parts) > 2 and parts[2] not in ('', '0') else ''
                globals_by_address[(address, field)].append('%s (%s)' % (m.group(1),
                                                                         where(m.start())))
        if path.endswith('.h'):
            for m in RECORD.finditer(text):
                records[m.group(1)].append(where(m.start()))
        if path != PLACED:
            for m in ADDRESS.finditer(text):
                address = int(m.group(1), 16)
                for first, end, owner, row in placed:
                    if first <= address < end and not (relative + '/').startswith(owner + '/'):
                        failures.append('%s: 0x%08X lies in placed range %s of %s' %
                                        (where(m.start()), address, row, owner))

    for (address, field), names in sorted(globals_by_address.items()):
        if len(names) > 1:
            failures.append('0x%08X%s declared %d times: %s' % (
                address, ' (field +%s)' % field if field else '', len(names), ', '.join(names)))
    for name, places in sorted(records.items()):
        if len(places) > 1:
            failures.append('struct %s defined %d times: %s' % (name, len(places), ', '.join(places)))

    with open(IMAGE_CONSTANTS, encoding='utf-8') as header:
        constants = strip_comments(header.read())
    count = 0
    for m in DECLARATIONS[0].finditer(constants):
        count += 1
        address = int(m.group(2), 16)
        if address not in known or not IMAGE_FIRST <= address < CODE_FIRST:
            failures.append('image_constants.h: %s (0x%08X) is not a known address below the code'
                            % (m.group(1), address))
    if count == 0:
        failures.append('image_constants.h: no constant found')

    for failure in failures:
        print(failure)
    print('%d global addresses, %d records, %d placed ranges, %d image constants: %s' %
          (len(globals_by_address), len(records), len(placed), count,
           'FAILED' if failures else 'each defined once'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
