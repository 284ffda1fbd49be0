#!/usr/bin/env python3
"""Checks the includes of the game's code against the rules of generated/default/README.md.

Usage: check_include_rules.py

1. No file includes another subsystem's `*_internal.h`. A file's subsystem folder is the longest
   folder of the index's subsystem table that holds it (a sub-folder belongs to its subsystem's
   folder); a file outside every such folder (platform/, the shared headers at the top) has its
   own top folder.
2. An include from one group (engine/, script/, ... the top folders of generated/default) into
   another is one the index's table "Includes between groups" gives, or a known exception below.
   The shared headers at the top of generated/default may be included from anywhere.
3. The index's table is the relation the subsystem descriptions give: group A may include group B
   when a subsystem of A builds on a subsystem of B ("Builds on" of parts.tsv in ../shared,
   a neighbour summary resolved by its title against the numbered list of overview.md there,
   whose layout line gives each group's subsystems).

Exits 0 when all holds, 1 on a failure, 77 (skipped) when 1 and 2 hold but the descriptions for 3
are not found beside the repository.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_registration_homes import GAME, INDEX, find_shared, read_index  # noqa: E402

SKIPPED = 77

# Groups of the code that are no group of the subsystem descriptions, and what each may include.
# platform/ holds the platform layer's bindings; its image file decoder is the layer's, over the
# image readers of resource/image/ that the game installs into it.
OWN_GROUPS = {'platform': {'resource'}}

# Includes across groups that the table does not give, each with the reason that forces it:
# (including file under generated/default, included file). None today.
KNOWN_EXCEPTIONS = set()

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)


def game_files():
    """{path under generated/default: text} of every header and source of the game's code."""
    files = {}
    for folder, _, names in os.walk(GAME):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8') as source:
                    files[os.path.relpath(path, GAME).replace(os.sep, '/')] = source.read()
    return files


def resolve(includer, included, files):
    """The game file an include names (beside the includer first, then from the top), or None."""
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), included)).replace(os.sep,
                                                                                           '/')
    for candidate in (beside, os.path.normpath(included).replace(os.sep, '/')):
        if candidate in files:
            return candidate
    return None


def subsystem_folders(homes):
    """The index's homes that are folders of generated/default, longest first."""
    folders = {home.rstrip('/') for paths in homes.values() for home in paths
               if not home.startswith('/') and os.path.isdir(os.path.join(GAME, home))}
    return sorted(folders, key=len, reverse=True)


def folder_of(file, folders):
    for folder in folders:
        if file.startswith(folder + '/'):
            return folder
    return file.split('/')[0] if '/' in file else ''


def group_of(file):
    """A file's group: its top folder; '' for the shared headers at the top."""
    return file.split('/')[0] if '/' in file else ''


def read_group_table(path):
    """{group: {groups it may include}} from the index's table "Includes between groups"."""
    table, inside = {}, False
    row = re.compile(r'^\|\s*`(\w+)/`\s*\|([^|]*)\|')
    with open(path, encoding='utf-8') as index:
        for line in index:
            if line.startswith('## '):
                inside = line.strip() == '## Includes between groups'
            elif inside:
                m = row.match(line)
                if m:
                    table[m.group(1)] = set(re.findall(r'`(\w+)/`', m.group(2)))
    return table


def words(text):
    return re.sub(r'[^a-z0-9]+', ' ', text.lower()).split()


def described_relation(parts_path, overview_path):
    """{group: {groups its subsystems build on}} and the problems found deriving it."""
    with open(overview_path, encoding='utf-8') as overview:
        text = overview.read()
    listing = text[text.index('## Subsystems'):]
    listing = listing[:listing.index('\n## ', 3)]
    names = {int(m.group(1)): words(m.group(2))
             for m in re.finditer(r'^(\d+)\. (.+)$', listing, re.M)}
    layout = re.search(r'^- `generated/default/`.*$', text, re.M)
    groups = {}
    for m in re.finditer(r'`(\w+)/` \(([\d, to]+)\)', layout.group(0) if layout else ''):
        for first, last in re.findall(r'(\d+)(?: to (\d+))?', m.group(2)):
            for number in range(int(first), int(last or first) + 1):
                groups[number] = m.group(1)

    problems = []

    def group_named(title):
        """The group of the subsystem a neighbour summary's title names (most leading words in
        common with its line of the list); None outside generated/default."""
        wanted = words(re.sub(r'^\s*Services of\s+', '', title))
        score = {n: next((i for i, (a, b) in enumerate(zip(wanted, name)) if a != b),
                         min(len(wanted), len(name))) for n, name in names.items()}
        best = max(score.values(), default=0)
        found = {groups.get(n) for n, s in score.items() if s == best}
        if best == 0 or len(found) != 1:
            problems.append(f'the summary "{title}" names no one subsystem of the list')
            return None
        return found.pop()

    with open(parts_path, encoding='utf-8') as parts:
        header = parts.readline().rstrip('\n').split('\t')
        column = {name: i for i, name in enumerate(header)}
        rows = [line.rstrip('\n').split('\t') for line in parts]
    rows = [r for r in rows if len(r) >= len(header)]
    titles = {(r[column['piece']], r[column['part']]): r[column['title']] for r in rows}
    relation = {}
    for r in rows:
        number = int(r[column['part']].split('.')[0])
        if number == 0 or number not in groups:
            continue
        for used in r[column['builds_on']].split():
            used_number = int(used.split('.')[0])
            if used_number == 0:
                target = group_named(titles.get((r[column['piece']], used), ''))
            else:
                target = groups.get(used_number)
            if target and target != groups[number]:
                relation.setdefault(groups[number], set()).add(target)
    for group in set(groups.values()):
        relation.setdefault(group, set())
    return relation, sorted(set(problems))


def main():
    failures = []
    homes = read_index(INDEX)
    table = read_group_table(INDEX)
    if not homes or not table:
        print(f'{INDEX}: the subsystem table or the table "Includes between groups" is missing')
        return 1
    allowed = {group: set(targets) for group, targets in table.items()}
    for group, targets in OWN_GROUPS.items():
        if allowed.get(group) != targets:
            failures.append(f'the index gives {group}/ {sorted(allowed.get(group, ()))}, '
                            f'this check {sorted(targets)}')
    files = game_files()
    folders = subsystem_folders(homes)
    checked = excepted = 0
    for file, text in sorted(files.items()):
        for included in INCLUDE.findall(text):
            target = resolve(file, included, files)
            if target is None:
                continue
            checked += 1
            if target.endswith('_internal.h') and folder_of(target, folders) != \
                    folder_of(file, folders):
                failures.append(f'{file} includes {target}, the internal header of another '
                                f'subsystem ({folder_of(target, folders)}/): include its public '
                                f'header')
            source, destination = group_of(file), group_of(target)
            if not source or not destination or source == destination:
                continue
            if (file, target) in KNOWN_EXCEPTIONS:
                excepted += 1
                continue
            if source not in allowed:
                failures.append(f'{file}: its group {source}/ has no row in the index\'s table '
                                f'"Includes between groups"')
            elif destination not in allowed[source]:
                failures.append(f'{file} includes {target}: {source}/ may not include '
                                f'{destination}/ (the index\'s table "Includes between groups")')

    parts = find_shared('parts.tsv')
    overview = find_shared('overview.md')
    compared = False
    if parts and overview:
        relation, problems = described_relation(parts, overview)
        failures += problems
        if not relation:
            failures.append(f'no group found in the layout of {overview}')
        for group in sorted((set(relation) | set(table)) - set(OWN_GROUPS)):
            given, described = table.get(group, set()), relation.get(group, set())
            if given != described:
                failures.append(f'the index lets {group}/ include {sorted(given)}; its subsystems '
                                f'build on {sorted(described)}')
        compared = True

    for failure in failures:
        print(failure)
    print(f'{checked} includes of {len(files)} files checked against {len(folders)} subsystem '
          f'folders and {len(table)} groups of the index, {excepted} known exceptions, '
          f'{len(failures)} failures')
    if failures:
        return 1
    if not compared:
        print('parts.tsv or overview.md (in ../shared) not found beside the '
              'repository: the index\'s table is not compared with what the subsystems build on')
        return SKIPPED
    return 0


if __name__ == '__main__':
    sys.exit(main())
