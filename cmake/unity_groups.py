#!/usr/bin/env python3
"""Groups a target's C++ sources for a unity build (several files compiled as one).

Files compiled as one share a translation unit, so what one file defines for itself (an
anonymous namespace's names, `static`, a namespace-scope constant, an unscoped enum's
enumerators, an alias, a macro left defined) and what its headers define become visible to the
files after it: a second definition fails to compile, and a use of the same name that meant
something else could bind to it silently. Two files share a group only when neither defines a
file-local name that the other (or a header it reads) mentions at all (a macro: in code, a
preprocessor condition or another macro's body), neither reads a header
the other does not read that defines a name the other mentions where it would find it (code in
that namespace or one within it; a class the other declares ahead there is the same class), and
neither opens a namespace the other does not whose name
the other mentions there; a using-declaration counts only against another declaration of its
name in the namespace and a file with using-directives (an ambiguity there), since elsewhere it
names what the other file's own declarations name. A file with a namespace-scope
`using namespace` comes last in its group, apart from files whose headers declare anything in the
namespace it names (through an alias too) and, when it includes a header after its code, from
files reading a header it reads. Several such files share a group only with the same directives,
none in an inline namespace, each ahead of any code whose lookups search its namespace (code of
that namespace or one within it, a declaration named by a qualified name, a using-directive
naming the namespace), the later ones reading no header the files before them have not read and
only headers with an include guard (a header outside the include folders counted as written: in
quotes always, a system one for a directive of the global namespace). A file reading a header
with a namespace-scope `using namespace`, or with `#pragma GCC optimize`, compiles alone. Headers
of the precompiled header are read before every file and do not count.

Reads the list of sources (one path a line) from the file given and writes `group<TAB>path` lines
for the grouped files; files not written compile alone. Groups never cross a bucket, the folder
`--depth` levels below `--root` (a file outside the root is its folder's bucket), so that an edit
recompiles files of one subsystem only, and never join a file that reads the target's most read
records header (when a third of its files read it) with one that does not.
"""

import argparse
import os
import re
import sys

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
TOKEN = re.compile(r'[A-Za-z_][A-Za-z0-9_]*|::|->|[{}()\[\];=<>,:]|"|\'|\S')
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "consteval", "constexpr", "constinit",
    "decltype", "double", "enum", "explicit", "extern", "float", "friend", "inline", "int",
    "long", "mutable", "namespace", "noexcept", "operator", "override", "final", "register",
    "short", "signed", "static", "static_assert", "struct", "template", "thread_local",
    "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "requires", "concept", "return", "true", "false", "nullptr", "sizeof", "this",
}
# Test macros that define a class deriving from their first argument.
FIXTURE_TESTS = re.compile(r"^(TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)$")
# Test macros that define a named thing at namespace scope: the first argument names it.
NAMING_MACROS = re.compile(r"^(MATCHER|MATCHER_P\d*|ACTION|ACTION_P\d*|ACTION_TEMPLATE)$")


LEXEMES = re.compile(
    r"//[^\n]*"  # a line comment
    r"|/\*.*?\*/"  # a block comment
    r'|R"([^(\s]*)\(.*?\)\1"'  # a raw string
    r"|\b[0-9][0-9A-Za-z_'.]*"  # a number, digit separators and all
    r'|"(?:\\.|[^"\\\n])*"'  # a string literal
    r"|'(?:\\.|[^'\\\n])*'",  # a character literal
    re.S)


def strip_comments_and_literals(text):
    """Removes comments and replaces string and character literals with a placeholder."""
    def replace(match):
        lexeme = match.group(0)
        if lexeme.startswith("//"):
            return ""
        if lexeme.startswith("/*"):
            return " " + "\n" * lexeme.count("\n")
        if lexeme[0].isdigit():
            return lexeme
        return ' "" '
    return LEXEMES.sub(replace, text)


def preprocessor_lines(text):
    """Splits off preprocessor lines (continuations joined); returns (code, directives, whether
    an #include comes after a line of code)."""
    code = []
    directives = []
    include_after_code = False
    seen_code = False
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("#"):
            directive = line
            while directive.endswith("\\") and i + 1 < len(lines):
                i += 1
                directive = directive[:-1] + lines[i]
            directives.append(directive.strip())
            if seen_code and re.match(r"#\s*include\b", directive.strip()):
                include_after_code = True
            code.append("")
        else:
            code.append(line)
            seen_code = seen_code or bool(line.strip())
        i += 1
    return "\n".join(code), directives, include_after_code


def skip_angles(tokens, i):
    """From a '<' at tokens[i], returns the index after its matching '>'."""
    depth = 0
    while i < len(tokens):
        if tokens[i] in ("<", "(", "["):
            depth += 1
        elif tokens[i] in (">", ")", "]"):
            depth -= 1
            if depth == 0:
                return i + 1
        elif tokens[i] in (";", "{"):
            return i
        i += 1
    return i


def without_attributes(tokens):
    """The tokens without [[attribute]] lists and alignas(...)."""
    out = []
    i = 0
    while i < len(tokens):
        if tokens[i] == "[" and i + 1 < len(tokens) and tokens[i + 1] == "[":
            depth = 0
            while i < len(tokens):
                depth += {"[": 1, "]": -1}.get(tokens[i], 0)
                i += 1
                if depth == 0:
                    break
            continue
        if tokens[i] == "alignas" and i + 1 < len(tokens) and tokens[i + 1] == "(":
            i = skip_angles(tokens, i + 1)
            continue
        out.append(tokens[i])
        i += 1
    return out


def declared_name(statement):
    """The name a namespace-scope declaration or definition introduces, and its kind.

    Returns (kind, name) with kind 'local' (internal linkage or a type or alias, visible to later
    files), 'function' (an external function: another file may call it) or None.
    """
    tokens = without_attributes(statement)
    while tokens and tokens[0] == "template":
        tokens = tokens[skip_angles(tokens, 1):] if len(tokens) > 1 and tokens[1] == "<" else tokens[1:]
    if not tokens:
        return None, None
    head = tokens[0]
    if head == "namespace" and len(tokens) > 2 and tokens[2] == "=":
        return "alias", (tokens[1], " ".join(tokens[3:]))
    if head in ("extern", "friend", "static_assert", "namespace"):
        return None, None
    if NAMING_MACROS.match(head) and len(tokens) > 2 and tokens[1] == "(":
        return "local", tokens[2]
    if head == "using":
        if len(tokens) > 2 and tokens[2] == "=":  # using Name = type;
            return "alias", (tokens[1], " ".join(tokens[3:]))
        # using a::b::Name; brings Name into this namespace (the same declaration twice is harmless)
        if len(tokens) > 2 and tokens[-2] == "::" and IDENTIFIER.fullmatch(tokens[-1]):
            return "using", (tokens[-1], "".join(tokens[1:]))
        return None, None
    if head == "typedef":
        names = [t for t in tokens if IDENTIFIER.fullmatch(t) and t not in KEYWORDS]
        return ("alias", (names[-1], " ".join(tokens))) if names else (None, None)
    for index, token in enumerate(tokens[:3]):
        if token in ("class", "struct", "union", "enum"):
            rest = tokens[index + 1:]
            while rest and rest[0] in ("class", "struct", "alignas") or (rest and rest[0] == "["):
                rest = rest[1:]
            if rest and IDENTIFIER.fullmatch(rest[0]) and rest[0] not in KEYWORDS:
                # class X; is a declaration only; class X final, class X : Base, class X { define
                if len(rest) == 1 and statement.terminator == ";":
                    return ("declared", rest[0]) if index == 0 and head != "enum" else (None, None)
                return "type", rest[0]
            return None, None
    # A function (a name followed by '(' at depth 0 before any '=') or a variable.
    static = any(t in ("static", "constexpr", "consteval") for t in tokens[:4])
    depth = 0
    previous = None
    for index, token in enumerate(tokens):
        if token == "<" and previous is not None and IDENTIFIER.fullmatch(previous):
            depth += 1
        elif token == ">" and depth > 0:
            depth -= 1
        elif depth == 0 and token == "(":
            if previous is None or previous in KEYWORDS or not IDENTIFIER.fullmatch(previous):
                return None, None
            if index >= 2 and tokens[index - 2] in ("::", "operator"):
                return None, None
            if index == 1:
                return None, None  # a macro invocation: TEST_F(Suite, Name) {
            if statement.terminator == "{":
                return ("local" if static else "function"), previous
            # A declaration (or a variable with a parenthesised initializer: rare, not seen)
            return None, None
        elif depth == 0 and token in ("=", "[", "{"):
            break
        previous = token
    else:
        index = len(tokens)
    names = [t for t in tokens[:index] if IDENTIFIER.fullmatch(t) and t not in KEYWORDS]
    if not names or (index >= 2 and tokens[index - 2] == "::"):
        return None, None
    return "local", names[-1]


class Statement(list):
    terminator = ";"


class FileFacts:
    """What one file (a source or a header) holds, on its own."""

    def __init__(self, path):
        self.path = path
        self.local = set()  # (namespace, name) visible to every later file
        self.aliases = {}  # (namespace, name) of an alias -> what it names
        self.namespaces = set()  # the named namespaces it opens (a::b::c: a and a::b as well)
        self.searched = set()  # further namespaces its using-directives make its code look in
        self.tokens = set()  # every identifier it mentions
        self.qualifiers = set()  # identifiers it may name a namespace by (`x::`, aliases' targets)
        self.unqualified = set()  # identifiers it mentions not after `::`, `.` or `->`
        self.qualified = {}  # identifier -> what it follows in `q::name` ('' for `::name`)
        self.namespace_tokens = {}  # namespace (anonymous ones folded, '' global) -> identifiers in it
        self.qualified_definition = False  # defines `a::b::F() {` at global scope
        self.using_directives = []  # per namespace-scope `using namespace`, what it may name
        # Whether every such directive comes before any code of its namespace (or one within it,
        # or one whose lookups search it), and before any declaration named by a qualified name
        self.directives_lead = True
        self.qualified_declaration = False  # a namespace-scope `int a::F() {`, `int a::x = 1;`
        self.global_directive = False  # a using-directive of the global namespace
        self.include_after_code = False  # an #include after the first line of code
        self.guarded = False  # an include guard or #pragma once: a second #include reads nothing
        self.using_declarations = set()  # (namespace, name, what) of `using what;`
        self.declared = set()  # (namespace, name) of a class declared ahead (`struct X;`)
        self.alone_reason = None
        self.names = None

    def local_names(self):
        if self.names is None:
            self.names = {name for _, name in self.local}
        return self.names

    def mentions(self, name, namespace, alias_names):
        """Whether a lookup in this file could find `name` declared in `namespace`: an
        unqualified mention, or one qualified by the namespace's name (any of its components), by
        an alias (which may name it) or, for the global namespace, by `::`. A name after `.` or
        `->` is a member and a name after another namespace's `::` is that namespace's."""
        if name in self.unqualified:
            return True
        qualifiers = self.qualified.get(name)
        if not qualifiers:
            return False
        visible = visible_namespace(namespace)
        if not visible:
            return "" in qualifiers or not qualifiers.isdisjoint(alias_names)
        return not qualifiers.isdisjoint(visible.split("::")) or not qualifiers.isdisjoint(alias_names)


class Source:
    """A source with the project headers it reads (beyond the precompiled ones)."""

    def __init__(self, own, headers, common_namespaces=frozenset(), outside=frozenset()):
        self.path = own.path
        self.own = own
        self.headers = headers  # FileFacts of each header
        self.header_paths = {header.path for header in headers}
        self.outside_headers = set(outside)  # includes no include folder holds, as written
        self.tokens = own.tokens.union(*(header.tokens for header in headers))
        self.unqualified = own.unqualified.union(*(header.unqualified for header in headers))
        # The precompiled headers' namespaces are open before every file.
        self.common_namespaces = common_namespaces
        self.namespaces = own.namespaces.union(common_namespaces,
                                               *(header.namespaces for header in headers))
        self.own_local_names = own.local_names()
        self.aliases = dict(own.aliases)
        self.using_declarations = set(own.using_declarations)
        self.declared = set(own.declared)
        for header in headers:
            self.aliases.update(header.aliases)
            self.using_declarations |= header.using_declarations
            self.declared |= header.declared
        self.alias_names = {name for _, name in self.aliases}
        self.directive_namespaces = [self.through_aliases(candidates)
                                     for candidates in own.using_directives]

    def through_aliases(self, candidates):
        """What a using-directive may name (`candidates`), with the namespaces it names through
        an alias this source or its headers define (`namespace parts = tavo::shapes;`)."""
        found = set(candidates)
        for (namespace, name), text in sorted(self.aliases.items()):
            scope = visible_namespace(namespace)
            alias = scope + "::" + name if scope else name
            target = text.replace(" ", "").lstrip(":")
            path = scope.split("::") if scope else []
            for candidate in candidates:
                if candidate == alias or candidate.startswith(alias + "::"):
                    rest = candidate[len(alias):]
                    found |= {target + rest} | {"::".join(path[:length] + [target]) + rest
                                                for length in range(1, len(path) + 1)}
        return found

    def directive_may_find(self, name):
        """Whether one of this source's using-directives nominates a namespace in which this
        source or a header it reads mentions `name` (where a declaration of it could be), or one
        whose contents are not all seen here (a precompiled or system header's, or unknown)."""
        for candidates in self.own.using_directives:
            if not candidates.isdisjoint(self.common_namespaces) or not any(
                    not candidates.isdisjoint(facts.namespaces) for facts in [self.own] + self.headers):
                return True
            for facts in [self.own] + self.headers:
                for namespace, names in facts.namespace_tokens.items():
                    if name in names and within_any(namespace, candidates):
                        return True
        return False

    def mentions(self, name, namespace, other):
        """Whether this source or a header it reads could find `name` of `namespace` (`other`:
        the source that declares it, whose aliases count as well)."""
        if name in self.unqualified:
            return True
        if not any(name in facts.qualified for facts in [self.own] + self.headers):
            return False
        alias_names = self.alias_names | other.alias_names
        return any(facts.mentions(name, namespace, alias_names)
                   for facts in [self.own] + self.headers)

    def mentions_within(self, name, namespace, qualifier=False, other=None):
        """Whether code of this source or its headers that finds names of `namespace` mentions it
        (with `qualifier`, as a namespace may be named: before `::`, in an alias or a directive;
        else as FileFacts.mentions says, `other` being the source that declares it)."""
        alias_names = self.alias_names | (other.alias_names if other else set())
        for facts in [self.own] + self.headers:
            if qualifier:
                mentioned = name in facts.qualifiers
            else:
                mentioned = facts.mentions(name, namespace, alias_names)
            if not mentioned:
                continue
            if not namespace or within(namespace, facts.searched):
                return True
            # Mentioned in code of the namespace or of one within it, or at global scope in a
            # file with a definition qualified into some namespace (whose body looks there).
            if any(name in names and (within_any(inner, (namespace,)) if inner
                                      else facts.qualified_definition)
                   for inner, names in facts.namespace_tokens.items()):
                return True
        return False


INCLUDE = re.compile(r'^#\s*include\s*[<"]([^>"]+)[>"]')


class Headers:
    """The project headers a source reads.

    A header first read in a group after another file's file-local names sees those names as the
    file itself does, and what a header defines is seen by every file after it. Headers the
    precompiled header holds are read before any file and are left out.
    """

    def __init__(self, include_dirs, precompiled):
        self.include_dirs = include_dirs
        self.include_cache = {}
        self.outside_cache = {}  # path -> the includes it names that no include folder holds
        self.text_cache = {}
        self.facts_cache = {}
        self.skipped = set()
        for header in precompiled:
            self.skipped |= self.closure(os.path.abspath(header))
        self.common_namespaces = frozenset().union(
            *(scan(header, self.text(header)).namespaces for header in sorted(self.skipped)))
        # The includes outside the include folders that the precompiled headers read first.
        self.common_outside = frozenset().union(*(self.outside(header) for header in self.skipped))

    def resolve(self, name, folder):
        for base in [folder] + self.include_dirs:
            candidate = os.path.normpath(os.path.join(base, name))
            if candidate in self.include_cache or os.path.isfile(candidate):
                return candidate
        return None

    def includes(self, path):
        if path not in self.include_cache:
            self.include_cache[path] = self.read_includes(path)
        return self.include_cache[path]

    def text(self, path):
        """The file's text (read once), or None when it cannot be read."""
        if path not in self.text_cache:
            try:
                with open(path, encoding="utf-8", errors="replace") as handle:
                    self.text_cache[path] = handle.read()
            except OSError:
                self.text_cache[path] = None
        return self.text_cache[path]

    def read_includes(self, path):
        text = self.text(path)
        if text is None:
            return []
        found = []
        outside = set()
        for line in text.split("\n"):
            match = INCLUDE.match(line.strip())
            if match:
                resolved = self.resolve(match.group(1), os.path.dirname(path))
                if resolved:
                    found.append(resolved)
                else:
                    outside.add(("<%s>" if match.group(0).endswith(">") else '"%s"') % match.group(1))
        self.outside_cache[path] = outside
        return found

    def outside(self, path):
        """The includes the file names that no include folder holds (system headers and the
        like), as written: `<cmath>`, `"generated.h"`."""
        self.includes(path)
        return self.outside_cache.get(path, set())

    def closure(self, path):
        seen = set()
        pending = [path]
        while pending:
            current = pending.pop()
            if current in seen:
                continue
            seen.add(current)
            pending.extend(self.includes(current))
        return seen

    def source(self, path):
        absolute = os.path.abspath(path)
        own = scan(path, self.text(absolute))
        headers = []
        for header in sorted(self.closure(absolute) - self.skipped - {absolute}):
            if header not in self.facts_cache:
                self.facts_cache[header] = scan(header, self.text(header))
            headers.append(self.facts_cache[header])
        outside = set().union(*(self.outside(path) for path in [absolute] + [h.path for h in headers]))
        outside -= self.common_outside
        return Source(own, headers, self.common_namespaces, outside)


def scan(path, text):
    """What a file holds, from its text (None: the file could not be read)."""
    facts = FileFacts(path)
    if text is None:
        facts.alone_reason = "unreadable"
        return facts
    code, directives, facts.include_after_code = preprocessor_lines(strip_comments_and_literals(text))
    words = [directive[1:].split() for directive in directives[:2]]
    facts.guarded = any(directive[1:].split() == ["pragma", "once"] for directive in directives) or (
        len(words) == 2 and len(words[0]) == 2 and len(words[1]) >= 2 and words[0][0] == "ifndef"
        and words[1][0] == "define" and words[0][1] == words[1][1])
    defined = {}
    for directive in directives:
        words = directive[1:].split()
        if not words:
            continue
        if words[0] == "define" and len(words) > 1:
            defined[IDENTIFIER.match(words[1]).group(0)] = True
        elif words[0] == "undef" and len(words) > 1:
            defined.pop(words[1], None)
        elif re.match(r"pragma\s+GCC\s+(optimize|push_options|target)\b", directive[1:].strip()):
            facts.alone_reason = "#pragma GCC " + words[2]
        elif words[0] == "pragma" and len(words) > 2 and words[1] == "GCC" and words[2] == "diagnostic":
            if "ignored" in words and "push" not in text:
                facts.alone_reason = "#pragma GCC diagnostic without push"
    for name in defined:
        facts.local.add(("#macro", name))

    tokens = TOKEN.findall(code)
    # A macro another file leaves defined counts where a condition tests it or a macro's body
    # names it, as where code mentions it.
    facts.tokens = {t for t in tokens if IDENTIFIER.fullmatch(t)} | {
        name for directive in directives
        if re.match(r"#\s*(if|ifdef|ifndef|elif|elifdef|elifndef|define|undef)\b", directive)
        for name in IDENTIFIER.findall(directive[1:])[1:]}
    facts.qualifiers = namespace_qualifiers(tokens)
    facts.unqualified, facts.qualified = name_mentions(tokens)
    # Scopes: ('ns', name) for a named namespace, ('anon', None), ('other', None).
    scopes = []
    inline_scopes = []  # the indices in scopes of the inline namespaces open
    others = 0  # scopes that are no namespace
    statement = Statement()
    current = ""  # the named namespace the tokens are in
    anonymous_types = []  # (name, body) of the classes of anonymous namespaces
    named_class_bodies = []  # (name, body) of the classes elsewhere
    i = 0
    while i < len(tokens):
        token = tokens[i]
        at_namespace_scope = others == 0
        if IDENTIFIER.fullmatch(token):
            facts.namespace_tokens.setdefault(current, set()).add(token)
        if token == "using" and not at_namespace_scope and tokens[i + 1:i + 2] == ["namespace"]:
            # A using-directive in a function: its code looks in that namespace too.
            end = tokens.index(";", i) if ";" in tokens[i:] else len(tokens)
            nominated = "".join(tokens[i + 2:end]).lstrip(":")
            path = current.split("::") if current else []
            facts.searched |= {nominated} | {"::".join(path[:length] + [nominated])
                                             for length in range(1, len(path) + 1)}
        if token == "{":
            if at_namespace_scope:
                if statement and statement[0] == "namespace" or (
                        len(statement) > 1 and statement[0] == "inline" and statement[1] == "namespace"):
                    names = [t for t in statement if IDENTIFIER.fullmatch(t) and t not in ("namespace", "inline")]
                    if names:
                        # A namespace named inside an anonymous one is itself file-local.
                        if any(kind == "anon" for kind, _ in scopes):
                            facts.local.add(("(namespace)", names[0]))
                        # namespace a::b::c { opens one scope, closed by one brace
                        if statement[0] == "inline":
                            inline_scopes.append(len(scopes))
                        scopes.append(("ns", "::".join(names)))
                        opened = visible_namespace(
                            "::".join(n if k == "ns" else "(anon)" for k, n in scopes)).split("::")
                        for length in range(1, len(opened) + 1):  # a::b::c opens a and a::b too
                            facts.namespaces.add("::".join(opened[:length]))
                    else:
                        scopes.append(("anon", None))
                    current = enclosing_namespace(scopes)
                    statement = Statement()
                    i += 1
                    continue
                if statement and statement[0] == "extern" and len(statement) == 2:
                    scopes.append(("ns", ""))  # extern "C" { ... }
                    statement = Statement()
                    i += 1
                    continue
                statement.terminator = "{"
                if not current and "(" in statement and "::" in statement[:statement.index("(")]:
                    facts.qualified_definition = True
                if qualified_declarator(statement):
                    facts.qualified_declaration = True
                record(facts, scopes, statement)
                plain = without_attributes(statement)
                if "enum" in plain[:3] and not {"class", "struct"} & set(plain):
                    record_enumerators(facts, scopes, tokens, i)
                elif {"class", "struct", "union"} & set(plain[:3]):
                    anonymous = any(kind == "anon" for kind, _ in scopes)
                    (anonymous_types if anonymous else named_class_bodies).append(
                        (declared_name(statement)[1], set(statement) | body_tokens(tokens, i)))
                elif FIXTURE_TESTS.match(plain[0]) and len(plain) > 2 and not any(
                        kind == "anon" for kind, _ in scopes):
                    # TEST_F(Fixture, Name) defines a class deriving from the fixture.
                    named_class_bodies.append((plain[0], {plain[2]}))
                # Keep what follows the closing brace in the same statement (struct X {} x;)
                statement = Statement()
            scopes.append(("other", None))
            others += 1
        elif token == "}":
            if scopes and scopes.pop()[0] == "other":
                others -= 1
            else:
                current = enclosing_namespace(scopes)
                if inline_scopes and inline_scopes[-1] == len(scopes):
                    inline_scopes.pop()
            if others == 0:
                statement = Statement()
        elif token == ";":
            if at_namespace_scope:
                if statement[:2] == ["using", "namespace"]:
                    record_using_directive(facts, scopes, "".join(statement[2:]), bool(inline_scopes))
                else:
                    statement.terminator = ";"
                    record(facts, scopes, statement)
                    if qualified_declarator(statement):
                        facts.qualified_declaration = True
                statement = Statement()
        elif at_namespace_scope:
            statement.append(token)
        i += 1
    # GCC warns of a class that holds a type of an anonymous namespace (-Wsubobject-linkage)
    # when the class is not in the main file, as every file of a unity source is.
    hidden = {name for name in [n for n, _ in anonymous_types]
              + [n for k, n in facts.local if "(anon)" in k] if name}
    for name, body in named_class_bodies:
        if not hidden.isdisjoint(body):
            facts.alone_reason = "class %s holds a type of an anonymous namespace" % name
    return facts


def body_tokens(tokens, brace):
    """The identifiers between the brace at tokens[brace] and its match."""
    depth = 0
    found = set()
    for token in tokens[brace:]:
        if token == "{":
            depth += 1
        elif token == "}":
            depth -= 1
            if depth == 0:
                break
        elif IDENTIFIER.fullmatch(token):
            found.add(token)
    return found


def enclosing_namespace(scopes):
    return visible_namespace("::".join(n if k == "ns" else "(anon)" for k, n in scopes if k != "other"))


def name_mentions(tokens):
    """The identifiers mentioned unqualified, and those after `q::` (name -> the qualifiers,
    '' for `::name`). After `.` or `->` a name is a member: neither. After `>::` or `)::` (a
    template's or decltype's member) it counts as unqualified."""
    unqualified = set()
    qualified = {}
    for index, token in enumerate(tokens):
        if not IDENTIFIER.fullmatch(token):
            continue
        before = tokens[index - 1] if index else ""
        if before in (".", "->"):
            continue
        if before == "::":
            qualifier = tokens[index - 2] if index > 1 else ""
            if IDENTIFIER.fullmatch(qualifier):
                qualified.setdefault(token, set()).add(qualifier)
                continue
            if qualifier not in (">", ")"):
                qualified.setdefault(token, set()).add("")
                continue
        unqualified.add(token)
    return unqualified, qualified


def namespace_qualifiers(tokens):
    """The identifiers that may name a namespace: before `::`, and every one in the target of a
    namespace alias (`namespace a = b::c;`) or of a using-directive."""
    found = set()
    naming = False
    for index, token in enumerate(tokens):
        if token == ";":
            naming = False
        elif naming and IDENTIFIER.fullmatch(token):
            found.add(token)
        elif index + 1 < len(tokens) and tokens[index + 1] == "::" and IDENTIFIER.fullmatch(token):
            found.add(token)
        elif token == "namespace" and index > 0 and tokens[index - 1] == "using":
            naming = True
        elif token == "=" and index > 1 and tokens[index - 2] == "namespace":
            naming = True
    return found


def qualified_declarator(statement):
    """Whether a namespace-scope declaration names what it declares by a qualified name
    (`int game::F() {`, `const int tavo::game::kSize = 1;`, `struct game::Box {`): its
    initializer or body looks up names in that namespace, wherever the declaration stands."""
    tokens = without_attributes(statement)
    while tokens and tokens[0] == "template":
        tokens = tokens[skip_angles(tokens, 1):] if len(tokens) > 1 and tokens[1] == "<" else tokens[1:]
    if tokens[:1] in (["using"], ["namespace"], ["friend"]):
        return False
    head = []
    i = 0
    while i < len(tokens) and tokens[i] not in ("(", "=", "[", "{", ":"):
        if tokens[i] == "<" and head and IDENTIFIER.fullmatch(head[-1]):
            i = skip_angles(tokens, i)
            continue
        head.append(tokens[i])
        i += 1
    if "operator" in head:
        head = head[:head.index("operator") + 1]
    head = [token for token in head if token != "~"]
    return len(head) >= 2 and head[-2] == "::"


def record_using_directive(facts, scopes, nominated, inline=False):
    """`using namespace N;` at namespace scope: N's names are found from here to the end of the
    translation unit, so the file must come last in its group, and its code looks in N (written
    relative to any enclosing namespace). In an inline namespace the directive is one of the
    namespace around it as well, whose code ahead the directive's namespace does not hold."""
    nominated = nominated.lstrip(":")
    enclosing = [n for k, n in scopes if k == "ns"]
    path = "::".join(enclosing).split("::") if enclosing else []
    candidates = {nominated} | {"::".join(path[:length] + [nominated])
                                for length in range(1, len(path) + 1)}
    # The directive's own words, and earlier directives', are the only code allowed before it.
    current = enclosing_namespace(scopes)
    allowed = {"using", "namespace"} | set(nominated.split("::"))
    for earlier in facts.using_directives:
        allowed |= {part for name in earlier for part in name.split("::")}
    for namespace, names in facts.namespace_tokens.items():
        if (namespace == current or within_any(namespace, (current,))) and not names <= allowed:
            facts.directives_lead = False
    # Code ahead that names the namespace in a using-directive of its own searches the
    # directives put there as well.
    if inline or facts.qualified_declaration or current in facts.searched:
        facts.directives_lead = False
    if not current:
        facts.global_directive = True
    facts.using_directives.append(candidates)
    facts.searched |= candidates


def record_enumerators(facts, scopes, tokens, brace):
    """An unscoped enum's enumerators are names of the enclosing namespace."""
    namespace = "::".join(n if k == "ns" else "(anon)" for k, n in scopes)
    depth = 0
    expect_name = True
    for token in tokens[brace + 1:]:
        if token in ("(", "[", "{"):
            depth += 1
        elif token in (")", "]"):
            depth -= 1
        elif token == "}":
            if depth == 0:
                return
            depth -= 1
        elif depth == 0 and token == ",":
            expect_name = True
        elif expect_name and IDENTIFIER.fullmatch(token):
            facts.local.add((namespace, token))
            expect_name = False


def record(facts, scopes, statement):
    if not statement:
        return
    kind, name = declared_name(statement)
    if kind is None:
        return
    anonymous = any(k == "anon" for k, _ in scopes)
    namespace = "::".join(n if k == "ns" else "(anon)" for k, n in scopes)
    if kind == "declared":
        if not anonymous:
            facts.declared.add((namespace, name))
    elif kind == "using":
        facts.using_declarations.add((namespace, name[0], name[1]))
    elif kind == "alias":
        alias_name, alias_text = name
        facts.aliases[(namespace, alias_name)] = alias_text
        facts.local.add((namespace, alias_name))
    elif kind == "function":
        if anonymous:
            facts.local.add((namespace, name))
    else:  # a type or a variable
        facts.local.add((namespace, name))
        if kind == "local" and statement.terminator == ";":
            for further in further_declarators(without_attributes(statement)):
                facts.local.add((namespace, further))


def further_declarators(tokens):
    """The names after the first of `int a = 1, b = 2;`."""
    names = []
    depth = 0
    previous = None
    expect = False
    for token in tokens:
        if token in ("(", "[", "{") or (token == "<" and previous and IDENTIFIER.fullmatch(previous)):
            depth += 1
        elif token in (")", "]", "}") or (token == ">" and depth > 0):
            depth -= 1
        elif depth == 0 and token == ",":
            expect = True
        elif expect and IDENTIFIER.fullmatch(token) and token not in KEYWORDS:
            names.append(token)
            expect = False
        previous = token
    return names


def visible_namespace(namespace):
    """The named namespace a name is found in (an anonymous namespace's names are its parent's)."""
    return "::".join(c for c in namespace.split("::") if c and c != "(anon)")


def within_any(namespace, outer):
    """Whether `namespace` is one of `outer` or lies within one."""
    return any(namespace == n or namespace.startswith(n + "::") for n in outer)


def within(namespace, namespaces):
    """Whether code in one of `namespaces` finds unqualified names of `namespace`."""
    if not namespace:
        return True
    prefix = namespace + "::"
    return any(n == namespace or n.startswith(prefix) for n in namespaces)


def same_alias(name_key, first, second):
    """Whether both sources define the alias the same way (a redeclaration that changes nothing)."""
    text = first.aliases.get(name_key)
    return text is not None and second.aliases.get(name_key) == text


def clash(a, b):
    """Whether a name one source (or a header only it reads) defines is a name the other uses."""
    return clash_reason(a, b) is not None


def short(path):
    return os.path.basename(path)


def clash_reason(a, b):
    """Why two sources may not share a group (a sentence), or None when they may.

    A source's own file-local names count wherever the other mentions them; a header's names
    only where the other's code (or one of its headers) lies in the namespace that finds them,
    and not a class the other declares ahead in the same namespace (`struct X;`): the other's
    mentions of it name the class the header defines.
    """
    for first, second in ((a, b), (b, a)):
        if not first.own_local_names.isdisjoint(second.tokens):
            for key in sorted(first.own.local):
                if key[1] not in second.tokens or same_alias(key, first, second):
                    continue
                # A macro replaces every mention; another name only one a lookup could find.
                # A name of an anonymous namespace, or an alias, is found only from code within
                # its namespace (or one whose directives search it): argument-dependent lookup
                # ignores the using-directive that makes an anonymous namespace's names its
                # parent's, and finds no alias. Other names (a static function) count wherever.
                if key[0] == "#macro":
                    return "%s defines the macro %s, which %s mentions" % (
                        short(first.path), key[1], short(second.path))
                if "(anon)" in key[0] or key in first.own.aliases:
                    found = second.mentions_within(key[1], visible_namespace(key[0]), other=first)
                else:
                    found = second.mentions(key[1], key[0], first)
                if found:
                    return "%s defines %s (%s), which %s mentions" % (
                        short(first.path), key[1], key[0] or "global namespace", short(second.path))
        only_first = [h for h in first.headers if h.local and h.path not in second.header_paths]
        for header in only_first:
            for name in sorted(second.tokens.intersection(header.local_names())):
                for namespace, local in sorted(header.local):
                    if local != name or same_alias((namespace, name), first, second):
                        continue
                    if (namespace, name) in second.declared:
                        continue
                    if namespace == "#macro" or second.mentions_within(
                            name, visible_namespace(namespace), other=first):
                        return "%s reads %s, which defines %s (%s), which %s mentions" % (
                            short(first.path), header.path, name, namespace or "global namespace",
                            short(second.path))
        # A using-declaration meets the other's using-directives (an ambiguity where the
        # directive's namespace has the name too) and another using-declaration of the name in
        # the same namespace. Elsewhere it brings the entity the other file's own declarations of
        # the name already name, as the code's usings do (`using vdk::guest::GuestPtr;`).
        declarations = [(first.path, first.own.using_declarations)] + [
            (h.path, h.using_declarations) for h in first.headers
            if h.using_declarations and h.path not in second.header_paths]
        for where, group in declarations:
            for declaration in sorted(group):
                namespace, name, what = declaration
                if name not in second.tokens or declaration in second.using_declarations:
                    continue
                # A directive's names meet it only in code within the declaration's namespace.
                if (second.directive_may_find(name) and second.mentions_within(
                        name, visible_namespace(namespace), other=first)) or any(
                        n == namespace and w != what for n, m, w in second.using_declarations
                        if m == name):
                    return "%s declares using %s, which meets a using of %s" % (
                        short(where), what, short(second.path))
        # A file with a namespace-scope using-directive that includes a header after its code
        # may read it after its directive, where the other file reads it ahead of any directive.
        if first.own.using_directives and first.own.include_after_code and \
                not first.header_paths.isdisjoint(second.header_paths):
            return "%s has using namespace and includes after its code a header %s reads" % (
                short(first.path), short(second.path))
        # A namespace-scope using-directive finds whatever the other's headers declare in the
        # namespace it names, declarations of functions too.
        for candidates in first.directive_namespaces:
            for header in second.headers:
                if header.path not in first.header_paths and not header.namespaces.isdisjoint(candidates):
                    return "%s has using namespace %s; %s reads %s, which declares in it" % (
                        short(first.path), min(candidates), short(second.path), header.path)
            if not second.own.namespaces.isdisjoint(candidates):
                return "%s has using namespace %s, which %s opens" % (
                    short(first.path), min(candidates), short(second.path))
        # A namespace only one of them opens is a name in its parent: `test::X` in the other
        # would look there first. Only a mention that could name a namespace counts (a
        # parameter or a member of its name is something else, and the lookup of a name not
        # followed by `::` that finds the namespace fails to compile rather than change meaning).
        for namespace in sorted(first.namespaces - second.namespaces):
            parent, _, name = namespace.rpartition("::")
            if second.mentions_within(name, parent, qualifier=True):
                return "%s opens namespace %s, whose name %s mentions" % (
                    short(first.path), namespace, short(second.path))
    return None


def bucket_of(path, root, depth):
    relative = os.path.relpath(os.path.dirname(path), root) if root else None
    if relative is None or relative.startswith(".."):
        return os.path.dirname(path)
    components = [] if relative == "." else relative.split(os.sep)
    return os.path.join(root, *components[:depth])


def alone_reason(facts):
    """Why a source compiles alone whatever its neighbours, or None."""
    reasons = [f.alone_reason for f in [facts.own] + facts.headers if f.alone_reason]
    reasons += ["%s has a namespace-scope using namespace" % f.path
                for f in facts.headers if f.using_directives]
    return reasons[0] if reasons else None


def in_group_order(group):
    """A group's members in the order its unity source includes them: the files with a
    namespace-scope using-directive last, the one reading the most headers first among them."""
    return sorted(group, key=lambda member: (0,) if not member.own.using_directives
                  else (1, -len(member.header_paths)))


def directives_may_share(group):
    """Whether the group's files with namespace-scope using-directives may follow one another.
    A directive finds names in every later file, so the later ones must have the same directives
    (nothing new to find), each before any code of its namespace, and read no header that the
    files before them have not read, each with an include guard (so no header of theirs is read
    after a directive). A header outside the include folders counts by the way it is written:
    one in quotes always, a system one (`<cmath>`, whose code lies in its own namespaces or the
    global one) when the directives stand in the global namespace."""
    ordered = in_group_order(group)
    directed = [member for member in ordered if member.own.using_directives]
    if len(directed) < 2:
        return True
    directives = sorted(sorted(candidates) for candidates in directed[0].own.using_directives)
    read = set()
    read_outside = set()
    for member in ordered:
        if member.own.using_directives:
            if not member.own.directives_lead or member.own.qualified_definition or sorted(
                    sorted(candidates) for candidates in member.own.using_directives) != directives:
                return False
            outside = {header for header in member.outside_headers
                       if member.own.global_directive or not header.startswith("<")}
            if member is not directed[0] and (not member.header_paths <= read or not all(
                    header.guarded for header in member.headers) or not outside <= read_outside):
                return False
        read |= member.header_paths
        read_outside |= member.outside_headers
    return True


def may_join(facts, group, size):
    """Whether a source may join a group: room, files with namespace-scope using-directives that
    may follow one another, and no clash with a member."""
    if len(group) >= size:
        return False
    if facts.own.using_directives and any(member.own.using_directives for member in group) and \
            not directives_may_share(group + [facts]):
        return False
    return not any(clash(facts, member) for member in group)


def header_difference(facts, group):
    """How many headers the source or the group reads that the other does not: the files an edit
    of one of them compiles beside the ones that read it."""
    read = set().union(*(member.header_paths for member in group))
    return len(facts.header_paths ^ read)


def form_groups(sources, size):
    """Groups the Source facts of one bucket: each joins, of the groups it may join, the one
    whose headers are nearest its own (the first of those), or starts a group. Returns the groups
    (lists of Source) and the sources that compile alone whatever their neighbours, with why."""
    groups = []
    alone = {}
    for facts in sources:
        reason = alone_reason(facts)
        if reason:
            alone[facts.path] = reason
            continue
        candidates = [group for group in groups if may_join(facts, group, size)]
        if candidates:
            min(candidates, key=lambda group: header_difference(facts, group)).append(facts)
        else:
            groups.append([facts])
    return groups, alone


# The records header most of a target's files read, when at least this share of them read it,
# parts its readers from the other files of each folder: its edit then compiles the files that
# read it and no others. (One header only: each parting header splits every folder's files again,
# and smaller groups cost the cold build a compile's fixed cost more often.)
PARTING_SHARE = 1 / 3


def parting_headers(sources):
    """The records header (a set of none or one) that the most of the sources (Source facts)
    read, when at least PARTING_SHARE of them (and two or more) read it."""
    readers = {}
    for facts in sources:
        for path in facts.header_paths:
            if path.endswith("_records.h"):
                readers[path] = readers.get(path, 0) + 1
    if not readers:
        return set()
    count, path = max((count, path) for path, count in readers.items())
    return {path} if count >= 2 and count >= PARTING_SHARE * len(sources) else set()


def group_sources(headers, sources, root, depth, size):
    """Groups the sources (paths) by bucket: [(bucket, parting, groups, alone)], where parting is
    the parting headers the bucket's files read (the files of a folder that read the same ones
    are grouped together), groups are lists of Source facts and alone maps the files that compile
    alone whatever their neighbours to why."""
    facts = {path: headers.source(path) for path in sources}
    parting = parting_headers(facts.values())
    buckets = {}
    for path in sources:
        read = sorted(parting & facts[path].header_paths)
        buckets.setdefault((bucket_of(path, root, depth), tuple(read)), []).append(facts[path])
    formed = []
    for key in sorted(buckets):
        groups, alone = form_groups(buckets[key], size)
        formed.append((key[0], key[1], groups, alone))
    return formed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sources", help="file with one source path a line")
    parser.add_argument("--prefix", required=True, help="group name prefix (the target)")
    parser.add_argument("--size", type=int, default=8, help="most files in one group")
    parser.add_argument("--root", default="", help="folder the buckets are counted from")
    parser.add_argument("--depth", type=int, default=1, help="folder levels below the root a bucket spans")
    parser.add_argument("--include-dir", action="append", default=[], help="folder of project headers")
    parser.add_argument("--precompiled", action="append", default=[],
                        help="a precompiled header (read before every file)")
    parser.add_argument("--explain", action="store_true", help="say why files stay alone")
    args = parser.parse_args()
    with open(args.sources, encoding="utf-8") as handle:
        sources = sorted({line.strip() for line in handle if line.strip().endswith((".cpp", ".cc", ".cxx"))})
    headers = Headers([os.path.abspath(d) for d in args.include_dir], args.precompiled)
    number = 0
    for _, _, groups, alone in group_sources(headers, sources, args.root, args.depth, args.size):
        if args.explain:
            for path, reason in alone.items():
                print(f"alone: {path}: {reason}", file=sys.stderr)
        for group in groups:
            if len(group) < 2:
                continue
            number += 1
            for facts in in_group_order(group):
                print(f"{args.prefix}_{number}\t{facts.path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
