#!/usr/bin/env python3
"""Lists the guest entries that the game's code calls and that no registration serves.

Usage: unregistered-entries.py [--registered FILE | --registered-by PROGRAM] [--verbose]
                               [folder under generated/default ...]  (default: every group)

Called: a call of an Entry constant (`kName(`, `ns::kName(`), of an alias of one (`constexpr
auto kOther = ns::kName;`, followed to its end) or an entry or address handed to a guest call
(`Call<...>(kName`, `Call<...>(0x8...`) in a file of the folders. A constant's address is a hex
literal, a named 32-bit constant or an entry of an own-entry block with a literal start
(`kBlock.Address(3)`); a constant whose address the code computes is not followed (--verbose
counts them). A name defined in several places resolves to the definitions of the calling file,
then of the headers it includes, then to all of them.

Served: with --registered, the addresses in FILE (one hexadecimal address a line, as
tavo_registered_entries prints the registry of the linked game); with --registered-by, the same
printed by PROGRAM. Without either, the registrations read from the sources: VDK_GUEST_FUNCTION at
an Entry constant, an alias, an EntrySet or an address, also inside a macro a file defines and
invokes (registrations through helper templates are seen only by the registry's list).

Prints one line per address: the address, then the calling constant and files; an address of
KNOWN_UNREGISTERED is left out (each with its reason). Exits 1 when it printed a line.
"""
import argparse
import collections
import glob
import os
import re
import subprocess
import sys

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
ROOT = os.path.join(REPOSITORY, 'generated', 'default')
OWN_ENTRIES = os.path.join(REPOSITORY, 'runtime', 'include', 'vdkruntime', 'own_entries.h')

sys.path.insert(0, os.path.join(REPOSITORY, 'cmake'))
from unity_groups import strip_comments_and_literals  # noqa: E402

# Addresses the game's code calls that stay unregistered on purpose: address -> why (each is
# named in the README's "Not built yet" too).
KNOWN_UNREGISTERED = {
}

HEX = r'0x[0-9A-Fa-f]{8}'
NAME = r'k[A-Za-z0-9_]*'
ENTRY = re.compile(r'\bEntry<\s*([^,<>]+?)\s*,[^;]*?>\s*(' + NAME + r')\s*(?:\{\s*\})?\s*;', re.S)
ENTRY_SET = re.compile(r'\bEntrySet<([^;]*?)>\s*(' + NAME + r')\s*;', re.S)
ALIAS = re.compile(r'\bconstexpr\s+auto\s*&?\s*(' + NAME + r')\s*=\s*((?:\w+::)*' + NAME +
                   r')\s*;')
CONSTANT = re.compile(r'\bconstexpr\s+(?:std::)?uint32_t\s+(' + NAME + r')\s*=\s*(' + HEX +
                      r')\s*;')
BLOCK = re.compile(r'\bBlock\s+(' + NAME + r')\s*\{\s*(' + HEX + r')\s*,')
BLOCK_ENTRY = re.compile(r'^(?:\w+::)*(' + NAME + r')\.Address\(\s*(\d+)\s*\)$')
REGISTRATION = re.compile(r'\bVDK_GUEST_FUNCTION\(\s*([\w:]+)\s*,')
DEFINE = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)', re.M)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)
CALL = re.compile(r'(?<![\w.>])((?:\w+::)*)(' + NAME + r')\s*\(')
GUEST_CALL = re.compile(r'\bCall<[^;]*?>\(\s*((?:\w+::)*' + NAME + r'|' + HEX + r')\b')


class Source:
    def __init__(self, path, text):
        self.path = path
        self.relative = os.path.relpath(path, ROOT)
        self.text = strip_comments_and_literals(text)
        self.includes = [os.path.join(ROOT, m.group(1)) for m in INCLUDE.finditer(text)]
        self.entries = {}   # name -> address expression
        self.aliases = {}   # name -> target name (last component)
        self.sets = {}      # name -> member expressions
        for m in ENTRY.finditer(self.text):
            self.entries[m.group(2)] = m.group(1).strip()
        for m in ALIAS.finditer(self.text):
            target = m.group(2).split('::')[-1]
            if target != m.group(1):
                self.aliases[m.group(1)] = target
        for m in ENTRY_SET.finditer(self.text):
            self.sets[m.group(2)] = [x.strip() for x in m.group(1).split(',')]


class Resolver:
    """Resolves constant names to guest addresses, preferring the definitions a file can see."""

    def __init__(self, sources):
        self.sources = {s.path: s for s in sources}
        self.constants = collections.defaultdict(set)
        self.blocks = {}
        for s in sources:
            for m in CONSTANT.finditer(s.text):
                self.constants[m.group(1)].add(int(m.group(2), 16))
            for m in BLOCK.finditer(s.text):
                self.blocks[m.group(1)] = int(m.group(2), 16)
        if os.path.exists(OWN_ENTRIES):
            for m in BLOCK.finditer(open(OWN_ENTRIES, encoding='utf-8').read()):
                self.blocks[m.group(1)] = int(m.group(2), 16)
        self.defined_in = collections.defaultdict(list)  # name -> sources defining it
        for s in sources:
            for name in set(s.entries) | set(s.aliases) | set(s.sets):
                self.defined_in[name].append(s)
        self.unresolved = set()

    def visible(self, name, source):
        """The sources whose definition of name the file sees best."""
        candidates = self.defined_in.get(name, [])
        if source is None or len(candidates) <= 1:
            return candidates
        own = [s for s in candidates if s is source]
        if own:
            return own
        included = [s for s in candidates if s.path in source.includes]
        if included:
            return included
        stem = os.path.splitext(source.path)[0]
        paired = [s for s in candidates if os.path.splitext(s.path)[0] == stem]
        return paired or candidates

    def address_of(self, expression):
        expression = expression.strip()
        if re.fullmatch(HEX, expression):
            return {int(expression, 16)}
        if re.fullmatch(r'\d+', expression):
            return set()
        m = BLOCK_ENTRY.match(expression)
        if m and m.group(1) in self.blocks:
            return {self.blocks[m.group(1)] + 4 * int(m.group(2))}
        name = expression.split('::')[-1]
        if name in self.constants:
            return set(self.constants[name])
        self.unresolved.add(expression)
        return set()

    def addresses(self, name, source, depth=0):
        """The addresses an Entry constant, alias or EntrySet named name stands for."""
        name = re.sub(r'\{\}$', '', name.split('::')[-1])
        if re.fullmatch(HEX, name):
            return {int(name, 16)}
        if depth > 16:
            return set()
        out = set()
        for s in self.visible(name, source):
            if name in s.entries:
                out |= self.address_of(s.entries[name])
            elif name in s.aliases:
                out |= self.addresses(s.aliases[name], s, depth + 1)
            elif name in s.sets:
                for member in s.sets[name]:
                    out |= self.addresses(member, s, depth + 1)
        return out


def split_arguments(text):
    """Top-level comma-separated arguments of a macro invocation's argument text."""
    out, depth, current = [], 0, []
    for c in text:
        if c in '(<[{':
            depth += 1
        elif c in ')>]}':
            depth -= 1
        if c == ',' and depth == 0:
            out.append(''.join(current).strip())
            current = []
        else:
            current.append(c)
    out.append(''.join(current).strip())
    return out


def static_registrations(sources, resolver):
    served = set()
    for s in sources:
        for m in REGISTRATION.finditer(s.text):
            served |= resolver.addresses(m.group(1), s)
        for d in DEFINE.finditer(s.text):
            parameters = [p.strip() for p in d.group(2).split(',')]
            body = d.group(3)
            registered = [r.group(1) for r in REGISTRATION.finditer(body)]
            indices = [parameters.index(r) for r in registered if r in parameters]
            if not indices:
                continue
            for use in re.finditer(r'\b' + d.group(1) + r'\(([^;]*)\)\s*;', s.text):
                arguments = split_arguments(use.group(1))
                for i in indices:
                    if i < len(arguments):
                        served |= resolver.addresses(arguments[i], s)
    return served


def read_registered(lines):
    served = set()
    for line in lines:
        line = line.strip()
        if line:
            served.add(int(line, 16))
    return served


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--registered')
    parser.add_argument('--registered-by')
    parser.add_argument('--verbose', action='store_true')
    parser.add_argument('folders', nargs='*')
    args = parser.parse_args()

    paths = sorted(glob.glob(ROOT + '/**/*.h', recursive=True) +
                   glob.glob(ROOT + '/**/*.cpp', recursive=True))
    sources = [Source(p, open(p, encoding='utf-8').read()) for p in paths]
    resolver = Resolver(sources)

    if args.registered_by:
        printed = subprocess.run([args.registered_by], check=True, capture_output=True, text=True)
        served = read_registered(printed.stdout.splitlines())
    elif args.registered:
        served = read_registered(open(args.registered, encoding='utf-8'))
    else:
        served = static_registrations(sources, resolver)
    if not served:
        print('no registered address was read', file=sys.stderr)
        return 2

    folders = args.folders
    called = collections.defaultdict(set)
    for s in sources:
        if folders and not any(s.relative.startswith(f.rstrip('/') + '/') for f in folders):
            continue
        uses = [(m.group(2), m.start()) for m in CALL.finditer(s.text)]
        uses += [(m.group(1), m.start()) for m in GUEST_CALL.finditer(s.text)]
        for name, _ in uses:
            for address in resolver.addresses(name, s):
                if address not in served and address not in KNOWN_UNREGISTERED:
                    called[address].add((name.split('::')[-1], s.relative))
    for address in sorted(called):
        uses = sorted(called[address])
        print(f'0x{address:08X} {uses[0][0]} ' + ' '.join(sorted({u[1] for u in uses})))
    if args.verbose:
        print(f'{len(resolver.unresolved)} entry addresses computed by the code, not followed',
              file=sys.stderr)
    return 1 if called else 0


if __name__ == '__main__':
    sys.exit(main())
