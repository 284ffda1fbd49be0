#!/usr/bin/env python3
"""The unserved-entry check (scripts/unregistered-entries.py) on small trees of its own.

Usage: check_unregistered_entries.py

Each case writes a tree (generated/default, src and the runtime headers the check reads) into a
temporary folder, gives the check a registry's list or none (the registrations read from the
sources), and compares its exit code and printed addresses with the case's. Exits 1 when a case
differs.
"""
import contextlib
import importlib.machinery
import io
import os
import sys
import tempfile
import types

SCRIPT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                       'scripts', 'unregistered-entries.py'))

OWN_ENTRIES = '''
namespace vdk::own {
struct Block { uint32_t first; uint32_t count; };
inline constexpr Block kFixtureMethods{0x82823000, 4};
inline constexpr Block kAudioMethods{0x82830000, 3};
}  // namespace vdk::own
'''

STATES = '''
inline constexpr KnownSetter kKnownRenderStateSetters[] = {
    {0x82309600, rs::kCullMode}, {0x82309710, rs::kAlphaBlendEnable},
};
'''

# A header declaring one entry of each form, and the file that builds them all.
DECLARED = '''
#include <vdkruntime/own_entries.h>
namespace tavo::fixture {
inline constexpr uint32_t kSecondSlot = 1;
inline constexpr vdk::guest::Entry<0x82100000, void()> kLiteral;
inline constexpr vdk::guest::Entry<vdk::own::kFixtureMethods.Address(kSecondSlot + 1),
                                   uint32_t(uint32_t)>
    kBlockEntry;
inline constexpr vdk::guest::EntrySet<kLiteral, 0x82100010> kLiteralSet;
}  // namespace tavo::fixture
'''
BUILT = '''
#include "fixture/fixture_api.h"
namespace tavo::fixture {
void Literal() { vdk::guest::Enter(kLiteralSet); }
VDK_GUEST_FUNCTION(kLiteralSet, Literal);
uint32_t BlockEntry(uint32_t a) { return a; }
VDK_GUEST_FUNCTION(kBlockEntry, BlockEntry);
}  // namespace tavo::fixture
'''

# A family of accessors built by one macro that pastes its argument into the entry's name.
FAMILY = '''
namespace tavo::fixture {
inline constexpr vdk::guest::Entry<0x82121E38, uint32_t(uint32_t)> kTestFlag01;
inline constexpr vdk::guest::Entry<0x82121E58, uint32_t(uint32_t)> kTestFlag04;
#define TAVO_FLAG_TEST(bits)                 \\
  uint32_t TestFlag##bits(uint32_t record) { \\
    return record & 0x##bits##u;             \\
  }                                          \\
  VDK_GUEST_FUNCTION(kTestFlag##bits, TestFlag##bits)
TAVO_FLAG_TEST(01);
TAVO_FLAG_TEST(04);
}  // namespace tavo::fixture
'''

# Entries declared through local alias templates of Entry: one of its own name, one named Entry
# inside a class, each at an entry of an own-entry block; and the file that builds two of them.
ALIASED = '''
#include <vdkruntime/own_entries.h>
namespace tavo::fixture {
inline constexpr uint32_t kLastSlot = 3;
template <uint32_t kIndex, typename Signature>
using FixtureMethod = vdk::guest::Entry<vdk::own::kFixtureMethods.Address(kIndex), Signature>;
inline constexpr FixtureMethod<0, void()> kFirstMethod;
inline constexpr FixtureMethod<kLastSlot, uint32_t(uint32_t)> kLastMethod;
struct MethodTable {
  template <uint32_t kIndex, typename Signature>
  using Entry = vdk::guest::Entry<vdk::own::kFixtureMethods.Address(kIndex), Signature>;
  static constexpr Entry<1, void()> kSecondMethod{};
};
}  // namespace tavo::fixture
'''
ALIASED_BUILT = '''
#include "fixture/methods_api.h"
namespace tavo::fixture {
void FirstMethod() { vdk::guest::Enter(kFirstMethod); }
VDK_GUEST_FUNCTION(kFirstMethod, FirstMethod);
void SecondMethod() { vdk::guest::Enter(MethodTable::kSecondMethod); }
VDK_GUEST_FUNCTION(MethodTable::kSecondMethod, SecondMethod);
}  // namespace tavo::fixture
'''
ALIASED_TREE = {'generated/default/fixture/methods_api.h': ALIASED,
                'generated/default/fixture/methods.cpp': ALIASED_BUILT}

# Entries registered by the runtime's tables, and a caller of each.
TABLES = {
    'generated/default/platform/graphics_bindings.cpp':
        'bool Registered() {\n'
        '  return RegisterKnownSetters(std::size(g::kKnownRenderStateSetters));\n}',
    'generated/default/platform/audio_bindings.cpp':
        'bool Registered() { return vdk::audio::xaudio2::OwnEntries().size() != 0; }',
    'generated/default/sound/audio_api.h':
        'inline constexpr vdk::guest::Entry<vdk::own::kAudioMethods.Address(2), int32_t()> kCreate;'
        '\ninline constexpr vdk::guest::Entry<0x82309710, void(uint32_t)> kSetAlphaBlend;',
}

# One name in two namespaces: each file's registration is of its own namespace's entry.
TWO_NAMESPACES = {
    'generated/default/render/queries_api.h':
        'namespace tavo::render {\n'
        'inline constexpr vdk::guest::Entry<0x821BD0B8, uint32_t()> kGetFlag;\n}',
    'generated/default/engine/display_api.h':
        'namespace tavo::engine {\n'
        'inline constexpr vdk::guest::Entry<0x82806760, uint32_t()> kGetFlag;\n}',
    'generated/default/engine/display.cpp':
        '#include "engine/display_api.h"\n#include "render/queries_api.h"\n'
        'namespace tavo::engine {\nuint32_t GetFlag() { return render::kGetFlag(); }\n'
        'VDK_GUEST_FUNCTION(kGetFlag, GetFlag);\n}',
}

# A guest call of an address that no constant declares.
CALLED = {
    'generated/default/engine/caller.cpp':
        'void Run() { vdk::guest::Call<void(uint32_t)>(0x82150000, 3); }',
}

BASE = {
    'runtime/include/vdkruntime/own_entries.h': OWN_ENTRIES,
    'runtime/include/vdkruntime/graphics/states.h': STATES,
}

DECLARED_TREE = {'generated/default/fixture/fixture_api.h': DECLARED}
BUILT_TREE = dict(DECLARED_TREE, **{'generated/default/fixture/fixture.cpp': BUILT})
SERVED = [0x82100000, 0x82100010, 0x82823008]

# (case, tree, registry's list or None for the sources' registrations, addresses listed as never
# reached, exit code, addresses printed)
CASES = [
    ('each declared entry built: nothing printed', BUILT_TREE, SERVED, {}, 0, []),
    ('declared, none registered: each form printed', DECLARED_TREE, [0x82400000], {}, 1,
     [0x82100000, 0x82100010, 0x82823008]),
    ('a declared entry the registry lacks', BUILT_TREE, [0x82100000, 0x82823008], {}, 1,
     [0x82100010]),
    ('the entry the registry lacks, listed as never reached', BUILT_TREE,
     [0x82100000, 0x82823008], {0x82100010: 'no caller'}, 0, []),
    ('a listed entry the registry serves: its row is stale', BUILT_TREE, SERVED,
     {0x82100010: 'no caller'}, 1, [0x82100010]),
    ('the sources: no registration at all', DECLARED_TREE, None, {}, 2, []),
    ('the sources: a declared entry without a registration',
     dict(BUILT_TREE, **{'generated/default/fixture/fixture.cpp':
                         BUILT.replace('VDK_GUEST_FUNCTION(kBlockEntry, BlockEntry);', '')}),
     None, {}, 1, [0x82823008]),
    ('the sources: the built entries', BUILT_TREE, None, {}, 0, []),
    ('the sources: a macro family pasting the entry names', {'generated/default/f.cpp': FAMILY},
     None, {}, 0, []),
    ('the sources: a family member the macro does not build',
     {'generated/default/f.cpp': FAMILY.replace('TAVO_FLAG_TEST(04);', '')}, None, {}, 1,
     [0x82121E58]),
    ('the sources: entries the runtime tables register', dict(BUILT_TREE, **TABLES), None, {}, 0,
     []),
    ('the sources: a runtime table its binding file no longer names',
     dict(BUILT_TREE, **dict(TABLES, **{'generated/default/platform/audio_bindings.cpp': ''})),
     None, {}, 1, [0x82830008]),
    ('one name in two namespaces: the other one unregistered', dict(BUILT_TREE, **TWO_NAMESPACES),
     None, {}, 1, [0x821BD0B8]),
    ('a guest call of an unregistered address', dict(BUILT_TREE, **CALLED), SERVED, {}, 1,
     [0x82150000]),
    ('entries declared through alias templates, none registered', ALIASED_TREE, [0x82400000], {},
     1, [0x82823000, 0x82823004, 0x8282300C]),
    ('entries declared through alias templates, all registered', ALIASED_TREE,
     [0x82823000, 0x82823004, 0x8282300C], {}, 0, []),
    ('the sources: an alias template entry without a registration', ALIASED_TREE, None, {}, 1,
     [0x8282300C]),
]


def load_check():
    loader = importlib.machinery.SourceFileLoader('unregistered_entries', SCRIPT)
    module = types.ModuleType(loader.name)
    module.__file__ = SCRIPT
    loader.exec_module(module)
    return module


def run(check, tree, served, known):
    with tempfile.TemporaryDirectory() as folder:
        for path, text in dict(BASE, **tree).items():
            os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
            with open(os.path.join(folder, path), 'w', encoding='utf-8') as f:
                f.write(text)
        arguments = ['--repository', folder]
        if served is not None:
            listed = os.path.join(folder, 'registered.txt')
            with open(listed, 'w', encoding='utf-8') as f:
                f.write(''.join(f'{a:08X}\n' for a in served))
            arguments += ['--registered', listed]
        check.KNOWN_UNREGISTERED = known
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(io.StringIO()):
            code = check.main(arguments)
    return code, [int(line.split()[0], 16) for line in printed.getvalue().splitlines()]


def main():
    check = load_check()
    failed = 0
    for name, tree, served, known, code, addresses in CASES:
        got = run(check, tree, served, known)
        if got != (code, addresses):
            failed += 1
            print(f'FAIL {name}: exit {got[0]}, printed {[hex(a) for a in got[1]]}; '
                  f'expected exit {code}, printed {[hex(a) for a in addresses]}')
    print(f'{len(CASES) - failed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
