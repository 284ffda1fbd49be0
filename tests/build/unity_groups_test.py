#!/usr/bin/env python3
"""cmake/unity_groups.py: which files may be compiled as one.

Each case writes a few small sources (and headers) into a scratch folder, runs the grouping and
checks which pairs share a group and which files stay alone.
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "unity_groups.py")

LIMIT_4 = "namespace tavo {\nnamespace {\nconstexpr int kLimit = 4;\n}\nint A() { return kLimit; }\n}\n"
LIMIT_8 = "namespace tavo {\nnamespace {\nconstexpr int kLimit = 8;\n}\nint B() { return kLimit; }\n}\n"
PLAIN = "namespace tavo {\nint Plain(int value) { return value + 1; }\n}\n"

# (name, files, pairs that must share a group, pairs that must not, files that stay alone)
CASES = [
    ("the same file-local constant", {"a.cpp": LIMIT_4, "b.cpp": LIMIT_8}, [], [("a", "b")], []),
    ("unrelated files", {"a.cpp": LIMIT_4, "p.cpp": PLAIN}, [("a", "p")], [], []),
    ("a name the other file uses",
     {"a.cpp": LIMIT_4, "u.cpp": "namespace tavo { int kLimit(); int U() { return kLimit(); } }\n"},
     [], [("a", "u")], []),
    ("a name a header of the other file uses",
     {"a.cpp": LIMIT_4, "h.h": "namespace tavo { inline int H() { return kLimit; } }\n",
      "c.cpp": '#include "h.h"\nnamespace tavo { int C() { return H(); } }\n'},
     [], [("a", "c")], []),
    ("a header the precompiled header holds does not count",
     {"a.cpp": LIMIT_4, "pch.h": '#include "h.h"\n',
      "h.h": "namespace tavo { inline int H() { return 1; } int kLimit(); }\n",
      "c.cpp": '#include "h.h"\nnamespace tavo { int C() { return H(); } }\n'},
     [("a", "c")], [], []),
    ("a name the other file qualifies by another namespace or reads as a member",
     {"a.cpp": LIMIT_4,
      "q.cpp": "namespace tavo { int Q() { return other::kLimit; } }\n",
      "m.cpp": "namespace tavo { template <typename T> int M(const T* p) { return p->kLimit; } }\n",
      "t.cpp": "namespace tavo { int T() { return tavo::kLimit; } }\n",
      "g.cpp": "namespace tavo { namespace here = tavo; int G() { return here::kLimit; } }\n"},
     [("a", "q"), ("a", "m")], [("a", "t"), ("a", "g")], []),
    ("an anonymous namespace's name that code in another namespace mentions",
     {"a.cpp": "namespace tavo::queries {\nnamespace {\nconstexpr int kLimit = 4;\n}\n"
               "int A() { return kLimit; }\n}\n",
      "b.cpp": "namespace tavo::controls { int kLimit(); int B() { return kLimit(); } }\n",
      "c.cpp": "namespace tavo::queries::deep { int kLimit(); int C() { return kLimit(); } }\n",
      "d.cpp": "namespace tavo::controls {\nusing namespace tavo::queries;\n"
               "int D() { return kLimit; }\n}\n",
      "f.cpp": "int kLimit();\nnamespace tavo::queries { int G(); }\nnamespace tavo::controls {\n"
               "int F() {\n  using namespace tavo::queries;\n  return kLimit() + G();\n}\n}\n"},
     [("a", "b")], [("a", "c"), ("a", "d"), ("a", "f")], []),
    ("a name mentioned in a definition qualified into its namespace at global scope",
     {"a.cpp": "namespace tavo::queries {\nnamespace {\nconstexpr int kLimit = 4;\n}\n"
               "int A() { return kLimit; }\n}\n",
      "e.cpp": "namespace tavo::queries { int E(); }\nint tavo::queries::E() { return kLimit; }\n"},
     [], [("a", "e")], []),
    ("a static function of a named namespace, which argument-dependent lookup finds anywhere",
     {"s.cpp": "namespace tavo::queries {\nstruct Box {};\nstatic int Holds(Box) { return 1; }\n"
               "int S() { return Holds(Box{}); }\n}\n",
      "t.cpp": "namespace tavo::controls { int Holds(long); int T() { return Holds(2); } }\n"},
     [], [("s", "t")], []),
    ("a header's macro the other file mentions",
     {"mac.h": "#define kStride 4\n", "a.cpp": '#include "mac.h"\nint A() { return kStride; }\n',
      "b.cpp": "namespace tavo { struct S { int kStride; }; int B(S s) { return s.kStride; } }\n"},
     [], [("a", "b")], []),
    ("names in comments and strings do not count",
     {"a.cpp": LIMIT_4,
      "s.cpp": 'namespace tavo {\n// kLimit\n/* kLimit */\nconst char* S() { return "kLimit"; }\n}\n'},
     [("a", "s")], [], []),
    ("an unscoped enum's enumerators",
     {"e.cpp": "namespace tavo { namespace { enum Colour : int { kRed = 1 << 2, kBlue }; } }\n",
      "f.cpp": "namespace tavo { int F() { return kBlue; } }\n"},
     [], [("e", "f")], []),
    ("a macro left defined",
     {"m.cpp": "#define LIMIT 3\nint M() { return LIMIT; }\n",
      "x.cpp": "int X(int LIMIT_) { return LIMIT_; }\nint LIMIT();\n"},
     [], [("m", "x")], []),
    ("a macro another file tests in a condition, its own or a header's",
     {"m.cpp": "#define TAVO_FAST 1\nint M() { return TAVO_FAST; }\n",
      "c.cpp": "#ifdef TAVO_FAST\nint Fast();\n#endif\nint C() { return 2; }\n",
      "fast.h": "#pragma once\n#if defined(TAVO_FAST) && TAVO_FAST > 0\nint Fast();\n#endif\n",
      "d.cpp": '#include "fast.h"\nint D() { return 3; }\n'},
     [], [("m", "c"), ("m", "d")], []),
    ("a macro another file's condition does not test",
     {"m.cpp": "#define TAVO_FAST 1\nint M() { return TAVO_FAST; }\n",
      "e.cpp": "#ifdef TAVO_SLOW\nint Slow();\n#endif\nint E() { return 4; }\n"},
     [("m", "e")], [], []),
    ("a macro undefined again",
     {"n.cpp": "#define OTHER 3\nint N() { return OTHER; }\n#undef OTHER\n",
      "y.cpp": "int Y(int OTHER) { return OTHER; }\n"},
     [("n", "y")], [], []),
    ("a name declared after a comma",
     {"c1.cpp": "namespace { constexpr unsigned kNext = 0, kSerial = 8; }\n",
      "c2.cpp": "namespace { constexpr unsigned kHalf = 62, kSerial = 64; }\n"},
     [], [("c1", "c2")], []),
    ("an attribute before the name",
     {"r.cpp": "namespace tavo { namespace { [[maybe_unused]] const bool g_registered = true; } }\n",
      "q.cpp": "namespace tavo { namespace { [[maybe_unused]] const bool g_registered = false; } }\n"},
     [], [("r", "q")], []),
    ("a function named in capitals",
     {"v.cpp": "namespace tavo { namespace { float& F32(unsigned a) { static float f; return f; } } }\n",
      "w.cpp": "namespace tavo { namespace { float& F32(unsigned a) { static float g; return g; } } }\n"},
     [], [("v", "w")], []),
    ("a namespace alias",
     {"k.cpp": "namespace tavo { namespace image = ::other::image; }\n",
      "l.cpp": "namespace tavo { int L() { return image::kOne; } }\n"},
     [], [("k", "l")], []),
    ("a namespace only one file opens",
     {"n1.cpp": "namespace tavo::engine::test { int N() { return 1; } }\n",
      "n2.cpp": "namespace tavo::engine { int M() { return test::Capture(); } }\n",
      "n3.cpp": "namespace tavo::engine::test { int K() { return test::Capture(); } }\n"},
     [("n1", "n3")], [("n1", "n2")], []),
    ("a namespace only one file opens, named by an alias or a directive in the other",
     {"n1.cpp": "namespace tavo::engine::test { int N() { return 1; } }\n",
      "n4.cpp": "namespace tavo::engine { namespace t = test; int M() { return t::Capture(); } }\n",
      "n5.cpp": "namespace tavo::engine { using namespace test; int K() { return Capture(); } }\n"},
     [], [("n1", "n4"), ("n1", "n5")], []),
    ("a namespace's name that the other file gives a parameter or a member",
     {"r1.cpp": "namespace tavo::resource { int R() { return 1; } }\n",
      "r2.cpp": "namespace tavo { struct Slot { int resource; };\n"
                "int Mark(unsigned resource) { return resource != 0; }\n"
                "int Of(const Slot& slot) { return slot.resource; } }\n"},
     [("r1", "r2")], [], []),
    ("a namespace the precompiled header opens is open in both files",
     {"pch.h": '#include "ns.h"\n', "ns.h": "namespace vdk::guest { int Base(); }\n",
      "v1.cpp": "namespace vdk::guest { int V() { return Base(); } }\n",
      "v2.cpp": "namespace tavo { int W() { return vdk::guest::Base(); } }\n"},
     [("v1", "v2")], [], []),
    ("a file that changes the code generation of what follows stays alone",
     {"a.cpp": LIMIT_4, "p.cpp": PLAIN,
      "o.cpp": '#pragma GCC optimize("no-jump-tables")\nint O() { return 2; }\n'},
     [("a", "p")], [], ["o"]),
    ("a class that holds a type of an anonymous namespace stays alone",
     {"a.cpp": LIMIT_4, "p.cpp": PLAIN,
      "h.cpp": "namespace tavo {\nnamespace {\nstruct Entry { int x; };\n}\n"
               "class Heap { Entry first_; };\nint H() { return sizeof(Heap); }\n}\n"},
     [("a", "p")], [], ["h"]),
    ("a fixture test outside the anonymous namespace of its fixture stays alone",
     {"a.cpp": LIMIT_4, "p.cpp": PLAIN,
      "f.cpp": "namespace {\nclass Rig : public ::testing::Test {};\n}\nTEST_F(Rig, Holds) {}\n",
      "g.cpp": "namespace {\nclass Tidy : public ::testing::Test {};\nTEST_F(Tidy, Holds) {}\n}\n"},
     [("a", "p")], [], ["f"]),
    ("a header's using-directive keeps its readers alone",
     {"a.cpp": LIMIT_4, "u.h": "namespace tavo { using namespace std; }\n",
      "r.cpp": '#include "u.h"\nint R() { return 3; }\n'},
     [], [], ["r"]),
    ("a using-directive finds what the other's headers declare in its namespace",
     {"c.h": "namespace tavo::contacts { unsigned ContactAt(unsigned base, int index); }\n",
      "m.h": "namespace tavo::mine { unsigned ContactAt(unsigned base, long index); }\n",
      "a.cpp": '#include "c.h"\nunsigned A() { return tavo::contacts::ContactAt(0, 1); }\n',
      "g.cpp": '#include "m.h"\nnamespace tavo {\nnamespace contacts {}\nusing namespace contacts;\n'
               "using namespace mine;\nunsigned G() { return ContactAt(0, 1); }\n}\n"},
     [], [("a", "g")], []),
    ("a using-declaration meets another of the name and a using-directive",
     {"u1.cpp": "namespace tavo {\nnamespace { using moves::ContactAt; }\n}\n",
      "u2.cpp": "namespace tavo {\nusing namespace cling;\nunsigned U() { return ContactAt(0, 1); }\n}\n",
      "u3.cpp": "namespace tavo {\nnamespace { using moves::ContactAt; }\n}\n",
      "u4.cpp": "namespace tavo {\nnamespace { using other::ContactAt; }\n}\n"},
     [("u1", "u3")], [("u1", "u2"), ("u1", "u4")], []),
    ("a using-declaration and a using-directive whose namespace does not have the name",
     {"u1.cpp": "namespace tavo {\nnamespace { using moves::ContactAt; }\n}\n",
      "u5.cpp": "namespace tavo {\nnamespace steps { int Half(int v) { return v / 2; } }\n"
                "using namespace steps;\nunsigned U() { return ContactAt(Half(2), 1); }\n}\n",
      "u6.cpp": "namespace tavo {\nnamespace steps { int ContactAt(int v, int w); }\n"
                "using namespace steps;\nunsigned V() { return ContactAt(2, 1); }\n}\n"},
     [("u1", "u5")], [("u1", "u6")], []),
    ("a using-declaration in a namespace the other file's code is not in",
     {"u6.cpp": "namespace tavo {\nnamespace steps { int ContactAt(int v, int w); }\n"
                "using namespace steps;\nunsigned V() { return ContactAt(2, 1); }\n}\n",
      "u8.cpp": "namespace tavo::moving {\nnamespace { using moves::ContactAt; }\n"
                "unsigned M() { return ContactAt(0, 1); }\n}\n"},
     [("u6", "u8")], [], []),
    ("a using-directive's namespace is where its file looks",
     {"d.h": "namespace tavo::detail { constexpr int kDepth = 2; }\n",
      "a.cpp": '#include "d.h"\nint A() { return tavo::detail::kDepth; }\n',
      "g.cpp": "namespace other {\nusing namespace tavo::detail;\nint G() { return kDepth; }\n}\n"},
     [], [("a", "g")], []),
    ("a class the other file declares ahead in its namespace is the same class",
     {"node.h": "namespace tavo::scene { struct Node { int x; }; }\n",
      "ahead.h": "namespace tavo::scene { struct Node; }\n",
      "a.cpp": '#include "node.h"\nnamespace tavo::scene { int A(Node* n) { return n->x; } }\n',
      "b.cpp": '#include "ahead.h"\nnamespace tavo::scene { int B(Node* n) { return n ? 1 : 0; } }\n',
      "c.cpp": "namespace tavo::scene::detail { struct Node; int C(Node* n) { return n ? 2 : 0; } }\n",
      "d.cpp": "namespace tavo::scene { enum Node : int; int D() { return sizeof(Node); } }\n"},
     [("a", "b")], [("a", "c"), ("a", "d")], []),
    ("a header a file with a using-directive includes after its code, which the other reads first",
     {"h.h": "#pragma once\nnamespace tavo::game {\nint H(int);\nnamespace parts { char H(double); }\n}\n",
      "g.h": "#pragma once\nnamespace tavo::game { inline auto G() { return H(1.5); } }\n",
      "d.cpp": '#include "h.h"\nnamespace tavo::game {\nusing namespace parts;\n}\n#include "g.h"\n'
               "namespace tavo::game {\nint D() { return G(); }\n}\n",
      "p.cpp": '#include "h.h"\n#include "g.h"\nnamespace tavo::game {\nint P() { return G(); }\n}\n',
      "q.cpp": "namespace tavo::game {\nint Q() { return 1; }\n}\n"},
     [("d", "q")], [("d", "p")], []),
    ("a function body's names are its own",
     {"i.cpp": "namespace tavo { int I() { constexpr int kStep = 2; return kStep; } }\n",
      "j.cpp": "namespace tavo { int J() { constexpr int kStep = 3; return kStep; } }\n"},
     [("i", "j")], [], []),
]


def run_grouping(folder, files, size=8, depth=1, precompiled=None, ordered=False):
    sources = sorted(os.path.join(folder, name) for name in files if name.endswith(".cpp"))
    listing = os.path.join(folder, "sources.txt")
    with open(listing, "w", encoding="utf-8") as handle:
        handle.write("\n".join(sources) + "\n")
    command = [sys.executable, SCRIPT, listing, "--prefix", "t", "--size", str(size),
               "--root", folder, "--depth", str(depth), "--include-dir", folder]
    if precompiled:
        command += ["--precompiled", os.path.join(folder, precompiled)]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    order = []
    for line in output.splitlines():
        group, path = line.split("\t")
        order.append((os.path.splitext(os.path.basename(path))[0], group))
    return order if ordered else dict(order)


def write(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)


class UnityGroupsTest(unittest.TestCase):
    def test_cases(self):
        for name, files, together, apart, alone in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                write(folder, files)
                group_of = run_grouping(folder, files,
                                        precompiled="pch.h" if "pch.h" in files else None)
                for first, second in together:
                    self.assertIn(first, group_of)
                    self.assertEqual(group_of[first], group_of.get(second))
                for first, second in apart:
                    self.assertTrue(first not in group_of or group_of[first] != group_of.get(second),
                                    f"{first} and {second} share a group")
                for file in alone:
                    self.assertNotIn(file, group_of)

    def test_a_file_with_a_using_directive_comes_last_and_alone_of_its_kind(self):
        with tempfile.TemporaryDirectory() as folder:
            files = {"a.cpp": "int A() { return 1; }\n",
                     "b.cpp": "namespace x {\nusing namespace std;\nint B() { return 2; }\n}\n",
                     "c.cpp": "namespace y {\nusing namespace std;\nint C() { return 3; }\n}\n",
                     "d.cpp": "int D() { return 4; }\n"}
            write(folder, files)
            # One such file a group, and after every other member: c starts a group of its own.
            self.assertEqual(run_grouping(folder, files, ordered=True),
                             [("a", "t_1"), ("d", "t_1"), ("b", "t_1")])

    def test_files_with_the_same_leading_directive_share_a_group(self):
        # (files, the order of the shared group, or None where the two directive files part)
        header_one = "#pragma once\nnamespace tavo::shapes { int One(); }\n"
        header_two = "#ifndef TWO_H\n#define TWO_H\nnamespace tavo::shapes { int Two(); }\n#endif\n"
        overloads = ("#pragma once\nnamespace tavo::game {\nint H(int);\nint F();\nextern const int kSize;\n"
                     "namespace parts { char H(double); }\n}\n")
        late_header = "#pragma once\nnamespace tavo::game { inline auto G() { return H(1.5); } }\n"
        def directed(name, include="", before=""):
            return (include + "namespace tavo::game {\n" + before + "using namespace parts;\n"
                    "int %s() { return 1; }\n}\n" % name)
        cases = [
            ("the one reading more headers first, the other's headers all read before it",
             {"one.h": header_one, "two.h": header_two, "p.cpp": "int P() { return 0; }\n",
              "b.cpp": directed("B", '#include "one.h"\n'),
              "c.cpp": directed("C", '#include "one.h"\n#include "two.h"\n')},
             [("p", "t_1"), ("c", "t_1"), ("b", "t_1")]),
            ("a system header only the later one reads, the directives in a namespace",
             {"one.h": header_one, "p.cpp": "int P() { return 0; }\n",
              "b.cpp": directed("B", '#include <cstdint>\n#include "one.h"\n'),
              "c.cpp": directed("C", '#include "one.h"\n#include "two.h"\n'), "two.h": header_two},
             [("p", "t_1"), ("c", "t_1"), ("b", "t_1")]),
            ("each reads a header the other does not", {
                "one.h": header_one, "two.h": header_two,
                "b.cpp": directed("B", '#include "one.h"\n'),
                "c.cpp": directed("C", '#include "two.h"\n')}, None),
            ("code of the namespace before the directive", {
                "b.cpp": directed("B"), "c.cpp": directed("C", before="int Early();\n")}, None),
            ("code of a namespace within the directive's one, ahead of it", {
                "b.cpp": directed("B"),
                "c.cpp": directed("C", "namespace tavo::game::inner { int Early(); }\n")}, None),
            # A using-directive in Early's body searches tavo::game and, through it, the
            # directive b has put there.
            ("a function ahead of the directive whose body names the directive's namespace", {
                "h.h": overloads, "b.cpp": directed("B", '#include "h.h"\n'),
                "c.cpp": directed("C", '#include "h.h"\nint Early() {\n  using namespace tavo::game;\n'
                                  "  return H(1.5);\n}\n")}, None),
            # lib.h, outside the include folders, is read first after b's global directive.
            ("a directive of the global namespace, a header outside the include folders", {
                "parts.h": "#pragma once\nnamespace parts { char Pick(double); }\n",
                "b.cpp": '#include "parts.h"\nusing namespace parts;\nint B() { return 1; }\n',
                "c.cpp": '#include <lib.h>\n#include "parts.h"\nusing namespace parts;\n'
                         "int C() { return 2; }\n"}, None),
            ("the same, the precompiled header reading that header first", {
                "pch.h": "#include <lib.h>\n",
                "parts.h": "#pragma once\nnamespace parts { char Pick(double); }\n",
                "b.cpp": '#include "parts.h"\nusing namespace parts;\nint B() { return 1; }\n',
                "c.cpp": '#include <lib.h>\n#include "parts.h"\nusing namespace parts;\n'
                         "int C() { return 2; }\n"}, [("b", "t_1"), ("c", "t_1")]),
            ("another namespace named", {
                "b.cpp": directed("B"),
                "c.cpp": "namespace tavo::game {\nusing namespace other;\nint C() { return 2; }\n}\n"},
             None),
            # The body of game::F, defined in tavo ahead of the directive, looks in tavo::game:
            # after b's directive H(1.5) would call parts::H.
            ("a function defined into the namespace from the one around it, ahead of the directive", {
                "h.h": overloads, "b.cpp": directed("B", '#include "h.h"\n'),
                "c.cpp": directed("C", '#include "h.h"\nnamespace tavo {\n'
                                  "int game::F() { return H(1.5); }\n}\n")}, None),
            ("a variable defined into the namespace at global scope, ahead of the directive", {
                "h.h": overloads, "b.cpp": directed("B", '#include "h.h"\n'),
                "c.cpp": directed("C", '#include "h.h"\nconst int tavo::game::kSize = H(1.5);\n')},
             None),
            # A directive in an inline namespace is one of the namespace around it as well.
            ("a directive in an inline namespace, code of the namespace around it ahead", {
                "b.cpp": "namespace tavo {\ninline namespace v1 {\nusing namespace parts;\n"
                         "int B() { return 1; }\n}\n}\n",
                "c.cpp": "namespace tavo {\nint Early() { return 0; }\ninline namespace v1 {\n"
                         "using namespace parts;\nint C() { return 2; }\n}\n}\n"}, None),
            # A header without a guard is read again where c includes it: after b's directive.
            ("a header without an include guard", {
                "h.h": overloads,
                "sizes.inc": "namespace tavo::game { static_assert(sizeof(H(1.5)) == sizeof(int)); }\n",
                "b.cpp": directed("B", '#include "h.h"\n#include "sizes.inc"\n'),
                "c.cpp": directed("C", '#include "h.h"\n#include "sizes.inc"\n')}, None),
            # b reads g.h after its directive, c before its own: G's body finds parts::H in one.
            ("a header included after the code of the first", {
                "h.h": overloads, "g.h": late_header,
                "b.cpp": '#include "h.h"\nnamespace tavo::game {\nusing namespace parts;\n}\n'
                         '#include "g.h"\nnamespace tavo::game {\nint B() { return G(); }\n}\n',
                "c.cpp": directed("C", '#include "h.h"\n#include "g.h"\n')}, None),
            # parts names tavo::shapes, which more.h (read by b only) extends.
            ("a directive naming its namespace by an alias", {
                "h.h": "#pragma once\nnamespace tavo::shapes { int H(int); }\n"
                       "namespace tavo::game { namespace parts = tavo::shapes; }\n",
                "more.h": "#pragma once\nnamespace tavo::shapes { char H(double); }\n",
                "b.cpp": directed("B", '#include "h.h"\n#include "more.h"\n'),
                "c.cpp": directed("C", '#include "h.h"\n')}, None),
        ]
        for name, files, order in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                write(folder, files)
                grouped = run_grouping(folder, files, ordered=True,
                                       precompiled="pch.h" if "pch.h" in files else None)
                if order:
                    self.assertEqual(grouped, order)
                else:
                    group_of = dict(grouped)
                    self.assertTrue("b" not in group_of or group_of["b"] != group_of.get("c"))

    def test_a_records_header_most_files_read_parts_its_readers_from_the_others(self):
        vector = "namespace tavo { struct Vector { float x; }; }\n"
        reader = '#include "vector_records.h"\nnamespace tavo {{ float {0}(Vector v) {{ return v.x; }} }}\n'
        other = "namespace tavo {{ int {0}() {{ return 1; }} }}\n"
        with tempfile.TemporaryDirectory() as folder:
            # Two readers of four files: the header parts them from the two others.
            files = {"vector_records.h": vector, "a.cpp": reader.format("A"),
                     "b.cpp": reader.format("B"), "c.cpp": other.format("C"), "d.cpp": other.format("D")}
            write(folder, files)
            group_of = run_grouping(folder, files)
            self.assertEqual(group_of["a"], group_of["b"])
            self.assertEqual(group_of["c"], group_of["d"])
            self.assertNotEqual(group_of["a"], group_of["c"])
        with tempfile.TemporaryDirectory() as folder:
            # One reader of six files (and a header not named as records): one group.
            files = {"vector_records.h": vector, "vector.h": vector, "a.cpp": reader.format("A"),
                     "e.cpp": '#include "vector.h"\nnamespace tavo { int E() { return 2; } }\n'}
            files.update({f"{n}.cpp": other.format(n.upper()) for n in "cdfg"})
            write(folder, files)
            self.assertEqual(len(set(run_grouping(folder, files).values())), 1)

    def test_the_parting_header_is_the_most_read_records_header_a_third_of_the_files_read(self):
        # (name, the headers each file reads, the header that parts them or None for one group)
        cases = [
            ("exactly a third read it", [["v_records.h"]] * 2 + [[]] * 4, "v_records.h"),
            ("fewer than a third", [["v_records.h"]] * 2 + [[]] * 5, None),
            ("a third, one file", [["v_records.h"]] + [[]] * 2, None),
            ("the most read of two", [["a_records.h"]] * 2 + [["a_records.h", "b_records.h"]]
             + [["b_records.h"]] * 3 + [[]] * 3, "b_records.h"),
            ("a header not named as records", [["vector.h"]] * 4 + [[]] * 2, None),
        ]
        headers = {name: "#pragma once\nnamespace tavo {\nint %s();\n}\n" % name.split(".")[0].title()
                   for name in ("v_records.h", "a_records.h", "b_records.h", "vector.h")}
        for name, reads, parting in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                files = dict(headers)
                for index, read in enumerate(reads):
                    files["f%d.cpp" % index] = "".join('#include "%s"\n' % h for h in read) + (
                        "namespace tavo { int F%d() { return %d; } }\n" % (index, index))
                write(folder, files)
                group_of = run_grouping(folder, files)
                self.assertEqual(sorted(group_of), ["f%d" % i for i in range(len(reads))])
                for first, first_reads in enumerate(reads):
                    for second, second_reads in enumerate(reads):
                        together = parting is None or (parting in first_reads) == (parting in second_reads)
                        self.assertEqual(group_of["f%d" % first] == group_of["f%d" % second], together,
                                         (first, second))

    def test_groups_hold_at_most_size_files_and_stay_in_their_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            files = {f"one/f{i}.cpp": f"int F{i}() {{ return {i}; }}\n" for i in range(10)}
            files.update({f"two/g{i}.cpp": f"int G{i}() {{ return {i}; }}\n" for i in range(3)})
            write(folder, files)
            group_of = run_grouping(folder, files, size=4)
            sizes = {}
            for file, group in group_of.items():
                sizes[group] = sizes.get(group, 0) + 1
            self.assertEqual(sorted(sizes.values()), [2, 3, 4, 4])
            for file, group in group_of.items():
                for other, other_group in group_of.items():
                    if group == other_group:
                        self.assertEqual(file[0], other[0])

    def test_an_unreadable_list_fails(self):
        result = subprocess.run([sys.executable, SCRIPT, "/nonexistent/sources.txt", "--prefix", "t"],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main()
