#!/usr/bin/env python3
"""Lists the guest entries that the game's code declares or calls and that no registration serves.

Usage: unregistered-entries.py [--registered FILE | --registered-by PROGRAM] [--verbose]
                               [--repository DIR] [folder under generated/default ...]
                               (default: every group, and the host shell's src/)

Declared: an Entry constant (`Entry<address, signature> kName;`, or through a local alias template
of Entry, `Method<3, signature> kName;`), a bare address of an EntrySet, in a file of the folders.
Called: a call of an Entry constant (`kName(`, `ns::kName(`), of an alias of one (`constexpr auto
kOther = ns::kName;`, followed to its end) or an entry or address handed to a guest call
(`Call<...>(kName`, `Call<...>(0x8...`) in a file of the folders.

An address is worked out from a hex literal, a named 32-bit constant, an enumerator, sums and
products of them, a constexpr function of one parameter that returns an expression, and an entry
of an own-entry block (`kBlock.Address(3)`, `kBlock.Address(kSlot + 1)`) whose start it can work
out: vdkruntime/own_entries.h, `Block kName{...}`, an alias of a block, or a run of the online
framework's methods, `MethodRun(subsystem, group)` as online/online_methods.h lays them out. An
address computed from template parameters is not followed (--verbose counts them), nor, for a
declaration, one whose names leave several values. A name resolves as C++ finds it: among the
definitions the file sees (its own, its paired header's or source's, those of the headers it
includes, directly or through others; all of them when it sees none), the one in the innermost
namespace around the use, or in the namespace or enumeration a qualified name ends with; where
that leaves several, the file's own, then its pair's, then its direct includes' are preferred.

Served: with --registered, the addresses in FILE (one hexadecimal address a line, as
tavo_registered_entries prints the registry of the linked game); with --registered-by, the same
printed by PROGRAM. Without either, the registrations read from the sources: VDK_GUEST_FUNCTION at
an Entry constant, an alias, an EntrySet or an address, also inside a macro a file defines and
invokes (with its arguments pasted into `k##Name` as the preprocessor does), and the runtime tables
of TABLE_REGISTRATIONS; registrations through other helper templates are seen only by the
registry's list.

Prints one line per address: the address, then the constants and files that declare it and those
that call it; an address of KNOWN_UNREGISTERED is left out. With a registry's list, an address of
KNOWN_UNREGISTERED that the registry serves is printed too (its row is stale). Exits 1 when it
printed a line.
"""
import argparse
import collections
import glob
import os
import re
import subprocess
import sys

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

sys.path.insert(0, os.path.join(REPOSITORY, 'cmake'))
from unity_groups import strip_comments_and_literals  # noqa: E402

# Guest addresses that the game's code declares or calls and that no function serves, because the
# game never reaches them: address -> why it is never reached. A row goes when its function is
# registered (the check then names it as stale).
KNOWN_UNREGISTERED = {
    0x8282E930: 'the completion object\'s target query (online/call_handlers, '
                'kReadyOperationTargetEntry): an entry of the client tasks\' own method run that '
                'no class table holds and no code calls',
}

# Registrations made in a loop over a runtime table, which the sources do not spell per address:
# (name of the registering file under generated/default, the name it registers the table through,
# table). A table named alone is a block of vdkruntime/own_entries.h registered whole; a (header,
# name) pair is an array of {address, ...} rows in a runtime header, each row's address registered.
# A row counts only while a file of that name names what it registers the table through.
TABLE_REGISTRATIONS = (
    ('graphics_bindings.cpp', 'kRenderStateSetters', 'kRenderStateSetters'),
    ('graphics_bindings.cpp', 'kRenderStateGetters', 'kRenderStateGetters'),
    ('graphics_bindings.cpp', 'kSamplerStateSetters', 'kSamplerStateSetters'),
    ('graphics_bindings.cpp', 'kSamplerStateGetters', 'kSamplerStateGetters'),
    ('graphics_bindings.cpp', 'kKnownRenderStateSetters',
     ('runtime/include/vdkruntime/graphics/states.h', 'kKnownRenderStateSetters')),
    # The audio layer's method slots and XAudio2Create (runtime/src/audio/xaudio2_entries.cpp).
    ('audio_bindings.cpp', 'OwnEntries', 'kAudioMethods'),
)

HEX = r'0x[0-9A-Fa-f]{8}'
NAME = r'k[A-Za-z0-9_]*'
ENTRY = re.compile(r'\bEntry<')
ENTRY_NAME = re.compile(r'\s*(' + NAME + r')\s*(?:\{\s*\})?\s*;')
ENTRY_TEMPLATE = re.compile(r'\btemplate\s*<([^<>]*)>\s*using\s+(\w+)\s*=\s*(?:\w+::)*Entry<')
ENTRY_SET = re.compile(r'\bEntrySet<([^;]*?)>\s*(' + NAME + r')\s*;', re.S)
ALIAS = re.compile(r'\bconstexpr\s+auto\s*&?\s*(' + NAME + r')\s*=\s*((?:\w+::)*' + NAME +
                   r')\s*;')
FUNCTION = re.compile(r'\bconstexpr\s+(?:std::)?uint32_t\s+(\w+)\(\s*(?:const\s+)?[\w:]+\s+(\w+)'
                      r'\s*\)\s*\{\s*return\s+([^;{}]+);\s*\}')
CONSTANT = re.compile(r'\bconstexpr\s+(?:std::)?uint32_t\s+(' + NAME + r')\s*=\s*([^;{}]+);')
BLOCK = re.compile(r'\bBlock\s+(' + NAME + r')\s*(?:\{([^;{}]*)\}|=\s*([^;{}]+));')
ENUM = re.compile(r'\benum\s+(?:class\s+|struct\s+)?(\w*)\s*(?::\s*[\w:]+\s*)?\{([^{}]*)\}')
NAMESPACE = re.compile(r'\bnamespace\s+([\w:]*)\s*\{|[{}]')
REGISTRATION = re.compile(r'\bVDK_GUEST_FUNCTION\(\s*([\w:#]+)\s*,')
DEFINE = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)', re.M)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+[<"]([^>"]+)[>"]', re.M)
CALL = re.compile(r'(?<![\w.>])((?:\w+::)*)(' + NAME + r')\s*\(')
GUEST_CALL = re.compile(r'\bCall<[^;]*?>\(\s*((?:\w+::)*' + NAME + r'|' + HEX + r')\b')
TOKEN = re.compile(r'\s*(?:(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*|((?:\w+::)*\w+)|(.))')

# Where guest code addresses lie: the console image's code and the runtime's own entries past it.
GUEST_CODE = (0x82000000, 0x84000000)
MAX_VALUES = 8  # an expression standing for more values than this is not followed


class Unresolved(Exception):
    pass


class Block(tuple):
    """An own-entry block: (first address, count)."""

    def address(self, index):
        return self[0] + 4 * index


class Definition:
    """A name's definition: kind 'entry' (address expression), 'alias' (target name), 'set'
    (member expressions), 'int' (integer expression), 'block' (expression, or [first, count]) or
    'function' (parameter, returned expression)."""

    def __init__(self, source, kind, payload, scope):
        self.source, self.kind, self.payload, self.scope = source, kind, payload, scope


class Source:
    def __init__(self, path, text, base):
        self.path = path
        self.relative = os.path.relpath(path, base)
        self.text = strip_comments_and_literals(text)
        self.include_names = [m.group(1) for m in INCLUDE.finditer(text)]
        self.includes = []  # paths, filled by Resolver.link_includes
        self.definitions = []  # (name, Definition)
        self._scopes = self._read_scopes()
        for m in ENTRY.finditer(self.text):
            arguments, end = template_arguments(self.text, m.end())
            name = ENTRY_NAME.match(self.text, end) if len(arguments) >= 2 else None
            if name:
                self._define(name.group(1), 'entry', ' '.join(arguments[0].split()), m.start())
        self.entry_templates = []  # (alias name, parameters, address expression, position)
        for m in ENTRY_TEMPLATE.finditer(self.text):
            arguments, _ = template_arguments(self.text, m.end())
            parameters = [re.split(r'\s*=', p.strip())[0].split()[-1:] for p in
                          split_arguments(m.group(1))]
            if len(arguments) >= 2 and all(parameters):
                self.entry_templates.append((m.group(2), [p[0] for p in parameters],
                                             arguments[0], m.start()))
        for m in FUNCTION.finditer(self.text):
            self._define(m.group(1), 'function', (m.group(2), m.group(3)), m.start())
        for m in ALIAS.finditer(self.text):
            if m.group(2).split('::')[-1] != m.group(1):
                self._define(m.group(1), 'alias', m.group(2), m.start())
        for m in ENTRY_SET.finditer(self.text):
            self._define(m.group(2), 'set', split_arguments(m.group(1)), m.start())
        for m in CONSTANT.finditer(self.text):
            self._define(m.group(1), 'int', m.group(2), m.start())
        for m in BLOCK.finditer(self.text):
            if m.group(2) is not None:
                self._define(m.group(1), 'block', split_arguments(m.group(2)), m.start())
            else:
                self._define(m.group(1), 'block', m.group(3), m.start())
        for m in ENUM.finditer(self.text):
            scope = self.scope_at(m.start())
            if m.group(1):
                scope = (scope + '::' if scope else '') + m.group(1)
            previous = None
            for item in split_arguments(m.group(2)):
                name, _, value = (x.strip() for x in item.partition('='))
                if not re.fullmatch(NAME, name):
                    previous = None
                    continue
                if not value:
                    value = '0' if previous is None else '(' + previous + ') + 1'
                self.definitions.append((name, Definition(self, 'int', value, scope)))
                previous = name

    def _read_scopes(self):
        """(position, namespace) at each point where the enclosing namespace changes."""
        stack, scopes = [], [(0, '')]
        for m in NAMESPACE.finditer(self.text):
            if m.group(0) == '}':
                if stack:
                    stack.pop()
            elif m.group(0) == '{':
                stack.append(None)
            else:
                stack.append(m.group(1))
            scopes.append((m.end(), '::'.join(n for n in stack if n)))
        return scopes

    def scope_at(self, position):
        """The namespace enclosing a position of the text."""
        low, high = 0, len(self._scopes)
        while high - low > 1:
            middle = (low + high) // 2
            if self._scopes[middle][0] <= position:
                low = middle
            else:
                high = middle
        return self._scopes[low][1]

    def _define(self, name, kind, payload, position):
        self.definitions.append((name, Definition(self, kind, payload, self.scope_at(position))))


def template_arguments(text, start):
    """The top-level arguments of a template argument list opened before start, and the position
    after its closing '>' ([] when it does not close within a declaration)."""
    depth, current, out = 0, [], []
    for i in range(start, min(len(text), start + 2000)):
        c = text[i]
        if c == ';':
            break
        if c in '(<[{':
            depth += 1
        elif c in ')]}' or (c == '>' and depth > 0):
            depth -= 1
        elif c == '>':
            out.append(''.join(current).strip())
            return out, i + 1
        if c == ',' and depth == 0:
            out.append(''.join(current).strip())
            current = []
        else:
            current.append(c)
    return [], start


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


ENTRY_KINDS = ('entry', 'alias', 'set')
VALUE_KINDS = ('int', 'block', 'alias')
INLINE_ENTRY = re.compile(r'^(?:\w+::)*Entry<(.*)>\s*(?:\{\s*\})?$', re.S)


class Resolver:
    """Works out the guest addresses of names as C++ would find their definitions: among those the
    file sees (its own, its pair's, its includes' through other headers), the one in the innermost
    namespace around the use (or in the namespace a qualified name names); where the files seen
    leave several, the file's own, then its pair's, then its direct includes' are preferred."""

    def __init__(self, sources, library):
        self.by_path = {s.path: s for s in sources + library}
        self.definitions = collections.defaultdict(list)
        for s in sources + library:
            for name, definition in s.definitions:
                self.definitions[name].append(definition)
        self.unresolved = set()
        self._closures = {}
        self._evaluating = set()

    def link_includes(self, include_folders):
        for s in self.by_path.values():
            for name in s.include_names:
                for folder in [os.path.dirname(s.path)] + include_folders:
                    path = os.path.normpath(os.path.join(folder, name))
                    if path in self.by_path:
                        s.includes.append(path)
                        break

    def read_entry_templates(self, sources):
        """Entry constants declared through a local alias template of Entry (`template <uint32_t
        kIndex, typename Signature> using Method = Entry<kMethods.Address(kIndex), Signature>;`,
        then `Method<3, Signature> kName;`): their address is the alias's expression with the
        arguments put in. An alias counts in the files that see it; one named Entry only in its
        own file, unqualified, where it stands in for the runtime's Entry."""
        templates = collections.defaultdict(list)
        for s in self.by_path.values():
            for name, parameters, expression, position in s.entry_templates:
                templates[name].append((s, parameters, expression, position))
        for s in sources:
            seen = self.closure(s) | {s.path}
            stem = os.path.splitext(s.path)[0]
            for name, found in templates.items():
                found = [t for t in found if t[0].path in seen or
                         os.path.splitext(t[0].path)[0] == stem]
                if name == 'Entry':
                    found = [t for t in found if t[0] is s]
                if len(found) != 1:
                    continue
                _, parameters, expression, after = found[0]
                use = re.compile(r'(?<![\w:])' + name + r'<' if name == 'Entry' else
                                 r'\b' + name + r'<')
                for m in use.finditer(s.text):
                    if name == 'Entry' and m.start() < after:
                        continue
                    arguments, end = template_arguments(s.text, m.end())
                    declared = ENTRY_NAME.match(s.text, end) if arguments else None
                    if not declared or len(arguments) != len(parameters):
                        continue
                    payload = expression
                    for parameter, argument in zip(parameters, arguments):
                        payload = re.sub(r'\b' + parameter + r'\b', '(' + argument + ')', payload)
                    constant = declared.group(1)
                    if name == 'Entry':
                        s.definitions = [(n, d) for n, d in s.definitions
                                         if not (n == constant and d.kind == 'entry' and
                                                 d.payload == ' '.join(arguments[0].split()))]
                        self.definitions[constant] = [
                            d for d in self.definitions[constant]
                            if not (d.source is s and d.kind == 'entry' and
                                    d.payload == ' '.join(arguments[0].split()))]
                    definition = Definition(s, 'entry', ' '.join(payload.split()),
                                            s.scope_at(m.start()))
                    s.definitions.append((constant, definition))
                    self.definitions[constant].append(definition)

    def closure(self, source):
        """The headers a file includes, directly or through other headers."""
        if source.path not in self._closures:
            seen, frontier = set(), list(source.includes)
            while frontier:
                path = frontier.pop()
                if path not in seen:
                    seen.add(path)
                    frontier.extend(self.by_path[path].includes)
            self._closures[source.path] = seen
        return self._closures[source.path]

    def lookup(self, qualified, kinds, source, scope):
        """The definitions of kinds a name used in source (inside namespace scope) stands for."""
        parts = qualified.split('::')
        name, qualifier = parts[-1], '::'.join(p for p in parts[:-1] if p)
        found = [d for d in self.definitions.get(name, ()) if d.kind in kinds]
        if len(found) <= 1 or source is None:
            return found
        stem = os.path.splitext(source.path)[0]
        seen = self.closure(source)
        tiers = (lambda d: d.source is source,
                 lambda d: os.path.splitext(d.source.path)[0] == stem,
                 lambda d: d.source.path in source.includes,
                 lambda d: d.source.path in seen)
        visible = [d for d in found if any(tier(d) for tier in tiers)]
        found = visible or found
        if qualifier:
            inside = [d for d in found if ('::' + d.scope).endswith('::' + qualifier)]
            found = inside or found
        else:
            around = [d for d in found
                      if not d.scope or scope == d.scope or scope.startswith(d.scope + '::')]
            if around:
                innermost = max(len(d.scope) for d in around)
                found = [d for d in around if len(d.scope) == innermost]
        for tier in tiers:
            chosen = [d for d in found if tier(d)]
            if chosen:
                return chosen
        return found

    def value(self, qualified, source, scope, depth):
        """The values (integers or blocks) a constant, enumerator or block name stands for."""
        definitions = self.lookup(qualified, VALUE_KINDS, source, scope)
        if not definitions:
            raise Unresolved(qualified)
        out = set()
        for d in definitions:
            if id(d) in self._evaluating:
                raise Unresolved(qualified)
            self._evaluating.add(id(d))
            try:
                if d.kind == 'block' and isinstance(d.payload, list):
                    if len(d.payload) != 2:
                        raise Unresolved(qualified)
                    firsts = self.evaluate(d.payload[0], d.source, d.scope, depth + 1)
                    counts = self.evaluate(d.payload[1], d.source, d.scope, depth + 1)
                    out |= {Block((f, c)) for f in firsts for c in counts
                            if isinstance(f, int) and isinstance(c, int)}
                else:
                    out |= self.evaluate(d.payload, d.source, d.scope, depth + 1)
            finally:
                self._evaluating.discard(id(d))
        if not out or len(out) > MAX_VALUES:
            raise Unresolved(qualified)
        return out

    def evaluate(self, expression, source, scope, depth=0, bindings=None):
        """The values of an integer or block expression in the file's sight (a function's
        parameters bound to values); raises Unresolved."""
        if depth > 24:
            raise Unresolved(expression)
        tokens = []
        for m in TOKEN.finditer(expression):
            if m.group(1):
                tokens.append(('number', int(m.group(1), 0)))
            elif m.group(2):
                tokens.append(('name', m.group(2)))
            elif m.group(3):
                tokens.append(('punct', m.group(3)))
        parser = _Parser(tokens, self, source, scope, depth, bindings or {})
        values = parser.expression()
        if parser.position != len(tokens):
            raise Unresolved(expression)
        return values

    def address_of(self, expression, source, scope):
        """The guest addresses an entry's address expression stands for (empty: not followed)."""
        try:
            values = self.evaluate(expression, source, scope)
        except Unresolved:
            self.unresolved.add(expression)
            return set()
        addresses = {v for v in values if isinstance(v, int) and GUEST_CODE[0] <= v < GUEST_CODE[1]}
        if not addresses:
            # An index into a local alias template of Entry (`Entry<3, Signature>`), not an address.
            self.unresolved.add(expression)
        return addresses

    def addresses(self, name, source, scope, depth=0, constants=False):
        """The addresses an Entry constant, alias, EntrySet, inline Entry or address stands for
        (with constants, also a named 32-bit constant)."""
        name = name.strip()
        if re.fullmatch(HEX, name):
            return {int(name, 16)}
        inline = INLINE_ENTRY.match(name)
        if inline:
            return self.address_of(split_arguments(inline.group(1))[0], source, scope)
        if depth > 16:
            return set()
        out = set()
        definitions = self.lookup(name, ENTRY_KINDS, source, scope)
        for d in definitions:
            if d.kind == 'entry':
                out |= self.address_of(d.payload, d.source, d.scope)
            elif d.kind == 'alias':
                out |= self.addresses(d.payload, d.source, d.scope, depth + 1)
            else:
                for member in d.payload:
                    out |= self.addresses(member, d.source, d.scope, depth + 1)
        if not definitions and constants and self.lookup(name, ('int',), source, scope):
            out |= self.address_of(name, source, scope)
        return out

    def call(self, qualified, arguments, source, scope, depth):
        """The values of a call of a constexpr function of one parameter that returns an
        expression, or of the online framework's MethodRun."""
        if qualified.split('::')[-1] == 'MethodRun' and len(arguments) == 2:
            return {self.method_run(s, g, source, scope, depth)
                    for s in arguments[0] for g in arguments[1]}
        definitions = self.lookup(qualified, ('function',), source, scope)
        if len(definitions) != 1 or len(arguments) != 1 or depth > 24:
            raise Unresolved(qualified)
        d = definitions[0]
        parameter, body = d.payload
        return self.evaluate(body, d.source, d.scope, depth + 1, {parameter: arguments[0]})

    def method_run(self, subsystem, group, source, scope, depth):
        """The run of the online framework's methods that online/online_methods.h's MethodRun
        gives a subsystem and topic group."""
        def constant(name):
            values = self.value(name, source, scope, depth + 1)
            if len(values) != 1:
                raise Unresolved(name)
            return next(iter(values))
        base = constant('vdk::own::kOnlineFrameworkMethods')
        first_subsystem = constant('kFirstFrameworkSubsystem')
        last_subsystem = constant('kLastFrameworkSubsystem')
        per_subsystem = constant('kMethodsPerSubsystem')
        per_group = constant('kMethodsPerGroup')
        groups = constant('kGroupsPerSubsystem')
        first_upper = constant('kFirstUpperSubsystem')
        upper_groups = constant('kUpperGroups')
        if not isinstance(base, Block):
            raise Unresolved('MethodRun')
        if group < groups:
            index = (subsystem - first_subsystem) * per_subsystem + group * per_group
        elif first_upper <= subsystem and group < groups + upper_groups:
            upper_run = (subsystem - first_upper) * upper_groups + (group - groups)
            index = (last_subsystem - first_subsystem + 1) * per_subsystem + upper_run * per_group
        else:
            raise Unresolved('MethodRun')
        return Block((base.address(index), per_group))


class _Parser:
    """Sums, differences and products of numbers, names, block entries and method runs."""

    def __init__(self, tokens, resolver, source, scope, depth, bindings):
        self.tokens, self.resolver, self.depth = tokens, resolver, depth
        self.source, self.scope, self.bindings = source, scope, bindings
        self.position = 0

    def peek(self, value=None):
        if self.position >= len(self.tokens):
            return None
        token = self.tokens[self.position]
        if value is not None and token[1] != value:
            return None
        return token

    def take(self, value):
        if not self.peek(value):
            raise Unresolved(value)
        self.position += 1

    def expression(self):
        values = self.term()
        while self.peek('+') or self.peek('-'):
            sign = self.tokens[self.position][1]
            self.position += 1
            values = self.combine(values, self.term(), sign)
        return values

    def term(self):
        values = self.primary()
        while self.peek('*'):
            self.position += 1
            values = self.combine(values, self.primary(), '*')
        return values

    @staticmethod
    def combine(left, right, operator):
        out = set()
        for a in left:
            for b in right:
                if not isinstance(a, int) or not isinstance(b, int):
                    raise Unresolved(operator)
                out.add({'+': a + b, '-': a - b, '*': a * b}[operator] & 0xFFFFFFFF)
        if len(out) > MAX_VALUES:
            raise Unresolved(operator)
        return out

    def arguments(self):
        self.take('(')
        out = [self.expression()]
        while self.peek(','):
            self.position += 1
            out.append(self.expression())
        self.take(')')
        return out

    def primary(self):
        token = self.peek()
        if token is None:
            raise Unresolved('end')
        self.position += 1
        if token[0] == 'number':
            values = {token[1]}
        elif token[1] == '(':
            values = self.expression()
            self.take(')')
        elif token[1] == 'static_cast' and self.peek('<'):
            while self.peek() and not self.peek('>'):
                self.position += 1
            self.take('>')
            (values,) = self.arguments()
        elif token[0] == 'name' and self.peek('('):
            values = self.resolver.call(token[1], self.arguments(), self.source, self.scope,
                                        self.depth)
        elif token[0] == 'name' and token[1] in self.bindings:
            values = self.bindings[token[1]]
        elif token[0] == 'name':
            values = self.resolver.value(token[1], self.source, self.scope, self.depth)
        else:
            raise Unresolved(token[1])
        while self.peek('.'):
            self.position += 1
            member = self.peek()
            self.position += 1
            if member is None or member[1] not in ('Address', 'first', 'count'):
                raise Unresolved('.')
            if any(not isinstance(v, Block) for v in values):
                raise Unresolved(member[1])
            if member[1] == 'Address':
                (indices,) = self.arguments()
                values = {b.address(i) for b in values for i in indices}
            else:
                values = {b[0] if member[1] == 'first' else b[1] for b in values}
        return values


def paste(expression, parameters, arguments):
    """A macro's registration argument with the invocation's arguments put in (`k##Name`)."""
    pieces = [p.strip() for p in expression.split('##')]
    out = []
    for piece in pieces:
        if piece in parameters and parameters.index(piece) < len(arguments):
            out.append(arguments[parameters.index(piece)])
        else:
            out.append(piece)
    return ''.join(out)


def static_registrations(sources, resolver, repository):
    served = set()
    for s in sources:
        for m in REGISTRATION.finditer(s.text):
            if '#' not in m.group(1):
                served |= resolver.addresses(m.group(1), s, s.scope_at(m.start()))
        for d in DEFINE.finditer(s.text):
            parameters = [p.strip() for p in d.group(2).split(',')]
            registered = [r.group(1) for r in REGISTRATION.finditer(d.group(3))]
            registered = [r for r in registered
                          if any(p.strip() in parameters for p in r.split('##'))]
            if not registered:
                continue
            for use in re.finditer(r'\b' + d.group(1) + r'\(([^;]*)\)\s*;', s.text):
                arguments = split_arguments(use.group(1))
                for expression in registered:
                    served |= resolver.addresses(paste(expression, parameters, arguments), s,
                                                 s.scope_at(use.start()))
    by_name = collections.defaultdict(list)
    for s in sources:
        by_name[os.path.basename(s.path)].append(s)
    for registering, through, table in TABLE_REGISTRATIONS:
        named = [s for s in by_name[registering] if re.search(r'\b' + through + r'\b', s.text)]
        if not named:
            continue
        s = named[0]
        if isinstance(table, str):
            try:
                blocks = resolver.value('vdk::own::' + table, s, '', 0)
            except Unresolved:
                continue
            for block in blocks:
                if isinstance(block, Block):
                    served |= {block.address(i) for i in range(block[1])}
        else:
            path = os.path.join(repository, table[0])
            if not os.path.exists(path):
                continue
            text = strip_comments_and_literals(open(path, encoding='utf-8').read())
            m = re.search(r'\b' + table[1] + r'\s*\[\s*\]\s*=\s*\{(.*?)\}\s*;', text, re.S)
            if m:
                served |= {int(a, 16) for a in re.findall(r'\{\s*(' + HEX + r')\s*,', m.group(1))}
    return served


def read_registered(lines):
    served = set()
    for line in lines:
        line = line.strip()
        if line:
            served.add(int(line, 16))
    return served


def read_sources(repository):
    """The game's and the host shell's files, and the runtime's headers (for names only)."""
    root = os.path.join(repository, 'generated', 'default')

    def files(folder, patterns):
        out = []
        for pattern in patterns:
            out += glob.glob(os.path.join(folder, '**', pattern), recursive=True)
        return sorted(out)

    sources = [Source(p, open(p, encoding='utf-8').read(), root)
               for p in files(root, ('*.h', '*.cpp'))]
    sources += [Source(p, open(p, encoding='utf-8').read(), repository)
                for p in files(os.path.join(repository, 'src'), ('*.h', '*.cpp'))]
    library = [Source(p, open(p, encoding='utf-8').read(), repository)
               for folder in ('runtime/include', 'include')
               for p in files(os.path.join(repository, folder), ('*.h',))]
    resolver = Resolver(sources, library)
    resolver.link_includes([root, os.path.join(repository, 'src'),
                            os.path.join(repository, 'runtime', 'include'),
                            os.path.join(repository, 'include')])
    resolver.read_entry_templates(sources)
    return sources, resolver


def declared_entries(sources, resolver):
    """address -> {(constant, file)} of the Entry constants and EntrySet addresses declared."""
    declared = collections.defaultdict(set)
    for s in sources:
        for name, d in s.definitions:
            if d.kind == 'entry':
                addresses = resolver.address_of(d.payload, s, d.scope)
                if len(addresses) == 1:
                    declared[next(iter(addresses))].add((name, s.relative))
                elif addresses:
                    resolver.unresolved.add(d.payload)
            elif d.kind == 'set':
                for member in d.payload:
                    if re.fullmatch(HEX, member) or INLINE_ENTRY.match(member):
                        for address in resolver.addresses(member, s, d.scope):
                            declared[address].add((name, s.relative))
    return declared


def called_entries(sources, resolver):
    """address -> {(constant, file)} of the entries the code calls."""
    called = collections.defaultdict(set)
    for s in sources:
        uses = [(m.group(1) + m.group(2), m.start(), False) for m in CALL.finditer(s.text)]
        uses += [(m.group(1), m.start(), True) for m in GUEST_CALL.finditer(s.text)]
        for name, position, guest_call in uses:
            for address in resolver.addresses(name, s, s.scope_at(position),
                                              constants=guest_call):
                called[address].add((name.split('::')[-1], s.relative))
    return called


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--registered')
    parser.add_argument('--registered-by')
    parser.add_argument('--repository', default=REPOSITORY)
    parser.add_argument('--verbose', action='store_true')
    parser.add_argument('folders', nargs='*')
    args = parser.parse_args(argv)

    sources, resolver = read_sources(args.repository)
    if args.registered_by:
        printed = subprocess.run([args.registered_by], check=True, capture_output=True, text=True)
        served = read_registered(printed.stdout.splitlines())
    elif args.registered:
        served = read_registered(open(args.registered, encoding='utf-8'))
    else:
        served = static_registrations(sources, resolver, args.repository)
    if not served:
        print('no registered address was read', file=sys.stderr)
        return 2

    if args.folders:
        folders = [f.rstrip('/') + '/' for f in args.folders]
        sources = [s for s in sources if any(s.relative.startswith(f) for f in folders)]
    declared = declared_entries(sources, resolver)
    called = called_entries(sources, resolver)

    lines = []
    for address in sorted(set(declared) | set(called)):
        if address in served or address in KNOWN_UNREGISTERED:
            continue
        line = f'0x{address:08X}'
        for word, uses in (('declared', declared.get(address)), ('called', called.get(address))):
            if uses:
                line += f' {word} ' + ' '.join(sorted({u[0] for u in uses})) + ' in ' + \
                        ' '.join(sorted({u[1] for u in uses}))
        lines.append(line)
    if args.registered or args.registered_by:
        for address in sorted(set(KNOWN_UNREGISTERED) & served):
            lines.append(f'0x{address:08X} is listed as never reached but is registered')
    for line in lines:
        print(line)
    if args.verbose:
        print(f'{len(declared)} declared and {len(called)} called addresses followed; '
              f'{len(resolver.unresolved)} entry addresses computed by the code, not followed',
              file=sys.stderr)
    return 1 if lines else 0


if __name__ == '__main__':
    sys.exit(main())
