#!/usr/bin/env python3
"""Groups a target's C++ sources for a unity build (several files compiled as one).

Files compiled as one share a translation unit, so names one file keeps to itself (an anonymous
namespace, `static`, a namespace-scope constant, a macro left defined) become visible to the files
after it: a second definition of the name fails to compile, and a use of the same name that meant
something else could bind to it silently. Two files join a group only when neither defines a
file-local name that the other mentions at all. Files that change what follows them in other
ways (a namespace-scope `using namespace`, `#pragma GCC optimize`) are compiled alone.

Reads the list of sources (one path a line) from the file given, writes `group<TAB>path` lines for
the grouped files; files not written are compiled alone. Groups never cross a bucket: the folder
`--depth` levels below `--root` (files outside the root bucket by their own folder), so that an
edit recompiles neighbours of one subsystem only.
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
# Test macros that define a named thing at namespace scope: the first argument names it.
NAMING_MACROS = re.compile(r"^(MATCHER|MATCHER_P\d*|ACTION|ACTION_P\d*|ACTION_TEMPLATE)$")


def strip_comments_and_literals(text):
    """Removes comments and replaces string and character literals with a placeholder."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren] if open_paren >= 0 else ""
            end = text.find(")" + delimiter + '"', open_paren)
            i = n if end < 0 else end + len(delimiter) + 2
            out.append(' "" ')
        elif c in "\"'":
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(' "" ')
        else:
            out.append(c)
            i += 1
    return "".join(out)


def preprocessor_lines(text):
    """Splits off preprocessor lines (continuations joined); returns (code, directives)."""
    code = []
    directives = []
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
            code.append("")
        else:
            code.append(line)
        i += 1
    return "\n".join(code), directives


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


def declared_name(statement):
    """The name a namespace-scope declaration or definition introduces, and its kind.

    Returns (kind, name) with kind 'local' (internal linkage or a type or alias, visible to later
    files), 'function' (an external function: another file may call it) or None.
    """
    tokens = list(statement)
    while tokens and tokens[0] == "template":
        tokens = tokens[skip_angles(tokens, 1):] if len(tokens) > 1 and tokens[1] == "<" else tokens[1:]
    if not tokens:
        return None, None
    head = tokens[0]
    if head in ("extern", "friend", "static_assert") or head == "namespace":
        return None, None
    if NAMING_MACROS.match(head) and len(tokens) > 2 and tokens[1] == "(":
        return "local", tokens[2]
    if head == "using":
        # using Name = type;  (using-declarations redeclare harmlessly)
        if len(tokens) > 2 and tokens[2] == "=":
            return "alias", (tokens[1], " ".join(tokens[3:]))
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
                    return None, None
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
            if re.fullmatch(r"[A-Z][A-Z0-9_]+", previous):
                return None, None  # a macro invocation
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
    def __init__(self, path):
        self.path = path
        self.local = set()  # qualified names visible to every later file
        self.aliases = {}  # qualified alias name -> its text
        self.tokens = set()
        self.alone_reason = None


def scan(path):
    facts = FileFacts(path)
    try:
        with open(path, encoding="utf-8", errors="replace") as handle:
            text = handle.read()
    except OSError as error:
        facts.alone_reason = f"unreadable: {error}"
        return facts
    code, directives = preprocessor_lines(strip_comments_and_literals(text))
    defined = {}
    for directive in directives:
        words = directive[1:].split()
        if not words:
            continue
        if words[0] == "define" and len(words) > 1:
            defined[IDENTIFIER.match(words[1]).group(0)] = True
        elif words[0] == "undef" and len(words) > 1:
            defined.pop(words[1], None)
        elif words[0] == "pragma" and len(words) > 2 and words[1] == "GCC" and words[2] in (
                "optimize", "push_options", "target"):
            facts.alone_reason = "#pragma GCC " + words[2]
        elif words[0] == "pragma" and len(words) > 2 and words[1] == "GCC" and words[2] == "diagnostic":
            if "ignored" in words and "push" not in text:
                facts.alone_reason = "#pragma GCC diagnostic without push"
    for name in defined:
        facts.local.add(("#macro", name))

    tokens = TOKEN.findall(code)
    facts.tokens = {t for t in tokens if IDENTIFIER.fullmatch(t)}
    # Scopes: ('ns', name) for a named namespace, ('anon', None), ('other', None).
    scopes = []
    statement = Statement()
    i = 0
    while i < len(tokens):
        token = tokens[i]
        at_namespace_scope = all(kind != "other" for kind, _ in scopes)
        if token == "{":
            if at_namespace_scope:
                if statement and statement[0] == "namespace" or (
                        len(statement) > 1 and statement[0] == "inline" and statement[1] == "namespace"):
                    names = [t for t in statement if IDENTIFIER.fullmatch(t) and t not in ("namespace", "inline")]
                    if names:
                        # namespace a::b::c { opens one scope, closed by one brace
                        scopes.append(("ns", "::".join(names)))
                    else:
                        scopes.append(("anon", None))
                    statement = Statement()
                    i += 1
                    continue
                if statement and statement[0] == "extern" and len(statement) == 2:
                    scopes.append(("ns", ""))  # extern "C" { ... }
                    statement = Statement()
                    i += 1
                    continue
                statement.terminator = "{"
                record(facts, scopes, statement)
                # Keep what follows the closing brace in the same statement (struct X {} x;)
                statement = Statement()
            scopes.append(("other", None))
        elif token == "}":
            if scopes:
                scopes.pop()
            if all(kind != "other" for kind, _ in scopes):
                statement = Statement()
        elif token == ";":
            if at_namespace_scope:
                statement.terminator = ";"
                record(facts, scopes, statement)
                statement = Statement()
        elif at_namespace_scope:
            statement.append(token)
            if token == "namespace" and len(statement) >= 2 and statement[-2] == "using":
                facts.alone_reason = facts.alone_reason or "namespace-scope using namespace"
        i += 1
    return facts


def record(facts, scopes, statement):
    if not statement:
        return
    kind, name = declared_name(statement)
    if kind is None:
        return
    anonymous = any(k == "anon" for k, _ in scopes)
    namespace = "::".join(n if k == "ns" else "(anon)" for k, n in scopes)
    if kind == "alias":
        alias_name, alias_text = name
        facts.aliases[(namespace, alias_name)] = alias_text
        facts.local.add((namespace, alias_name))
    elif kind == "function":
        if anonymous:
            facts.local.add((namespace, name))
    elif kind == "type":
        facts.local.add((namespace, name))
    else:
        facts.local.add((namespace, name))


def clash(a, b):
    """Whether a file-local name of one file is a name the other mentions."""
    for first, second in ((a, b), (b, a)):
        for namespace, name in first.local:
            if name in second.tokens:
                return True
    return False


def bucket_of(path, root, depth):
    relative = os.path.relpath(os.path.dirname(path), root) if root else None
    if relative is None or relative.startswith(".."):
        return os.path.dirname(path)
    parts = [] if relative == "." else relative.split(os.sep)
    return os.path.join(root, *parts[:depth])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sources", help="file with one source path a line")
    parser.add_argument("--prefix", required=True, help="group name prefix (the target)")
    parser.add_argument("--size", type=int, default=8, help="most files in one group")
    parser.add_argument("--root", default="", help="folder the buckets are counted from")
    parser.add_argument("--depth", type=int, default=1, help="folder levels below the root a bucket spans")
    parser.add_argument("--explain", action="store_true", help="say why files stay alone")
    args = parser.parse_args()
    with open(args.sources, encoding="utf-8") as handle:
        sources = sorted({line.strip() for line in handle if line.strip().endswith((".cpp", ".cc", ".cxx"))})
    buckets = {}
    for path in sources:
        buckets.setdefault(bucket_of(path, args.root, args.depth), []).append(path)
    number = 0
    for bucket in sorted(buckets):
        groups = []
        for path in buckets[bucket]:
            facts = scan(path)
            if facts.alone_reason:
                if args.explain:
                    print(f"alone: {path}: {facts.alone_reason}", file=sys.stderr)
                continue
            for group in groups:
                if len(group) < args.size and not any(clash(facts, other) for other in group):
                    group.append(facts)
                    break
            else:
                groups.append([facts])
        for group in groups:
            if len(group) < 2:
                continue
            number += 1
            for facts in group:
                print(f"{args.prefix}_{number}\t{facts.path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
