"""Synthetic guest subsystems shaped like the landed ones, and their GuestTest tests.

One subsystem: a records header (big-endian records with layout checks, console-image globals), a
public header of Entry constants, an internal header, operation files (trace hook first,
VDK_GUEST_FUNCTION registrations, loops over records through GuestPtr, a call into another
subsystem through the function table, a guest-stack local) and tests (a fixture deriving
GuestTest with a double for the other subsystem's entry and helpers that plant records at literal
offsets; TEST_F cases and a parameterised table). Every expected value is computed here from the
planted data, so the tests pass when the code is right. Names, addresses, record layouts and
constants differ per subsystem, so no two files preprocess alike and ccache cannot share them.
"""

import random
from dataclasses import dataclass, field

WORDS = ["cargo", "relay", "beacon", "ledger", "quiver", "mosaic", "signal", "harbor", "lantern",
         "meadow", "cinder", "falcon", "garnet", "hollow", "island", "juniper", "kestrel", "lagoon",
         "marble", "nectar", "orchid", "pebble", "quartz", "raven", "saddle", "timber", "umber",
         "velvet", "willow", "yonder", "zephyr", "anchor", "bramble", "cobalt", "dune", "ember"]
NOUNS = ["Gauge", "Spool", "Pylon", "Crate", "Ridge", "Vane", "Prism", "Latch", "Berth", "Wedge",
         "Flint", "Sprocket", "Tether", "Basin", "Cowl", "Dowel", "Girder", "Hinge", "Ingot",
         "Joist", "Keel", "Lever", "Mast", "Nozzle", "Pulley", "Rivet", "Strut", "Truss"]
FIELD_NAMES = ["kind", "weight", "slot", "mark", "owner", "span", "phase", "depth", "rate", "tier",
               "gap", "seed", "bias", "code", "width", "turn"]

# Field types: big-endian type, value type, size, the GuestTest plant/read suffix, signed.
TYPES = {
    "u8": ("vdk::be_u8", "uint8_t", 1, "U8", False),
    "u16": ("vdk::be_u16", "uint16_t", 2, "U16", False),
    "u32": ("vdk::be_u32", "uint32_t", 4, "U32", False),
    "s16": ("vdk::be_s16", "int16_t", 2, "U16", True),
    "s32": ("vdk::be_s32", "int32_t", 4, "U32", True),
}
MASK32 = 0xFFFFFFFF

# Address ranges no file of the repository mentions (checked at run time: synthetic_ranges): the
# entries (0x100 bytes of code addresses per subsystem), the globals and the tests' records.
CODE_BASE = 0x82710000
CODE_STRIDE = 0x100
CODE_END = 0x827F0000
DATA_BASE = 0x829B0000
DATA_STRIDE = 0x80
TEST_BLOCK = 0x82B40000
TEST_BLOCKS = 32
TEST_BLOCK_SIZE = 0x800
MAX_SUBSYSTEMS = (CODE_END - CODE_BASE) // CODE_STRIDE


def synthetic_ranges(count):
    """The guest address ranges count subsystems use, as (start, end) pairs."""
    return [(CODE_BASE, CODE_BASE + count * CODE_STRIDE), (DATA_BASE, DATA_BASE + count * DATA_STRIDE),
            (TEST_BLOCK, TEST_BLOCK + TEST_BLOCKS * TEST_BLOCK_SIZE)]

# The fixed records every subsystem has: (field, type, offset).
ITEM = [("id", "u32", 0), ("count", "u16", 4), ("limit", "u16", 6), ("value", "u32", 8),
        ("next", "ptr", 12), ("flags", "u8", 16), ("level", "u8", 17)]
ITEM_SIZE = 20
TABLE = [("used", "u32", 0), ("capacity", "u32", 4), ("items", "ptr", 8), ("total", "u32", 12)]
STATE = [("mode", "u32", 0), ("counter", "u32", 4), ("ready", "u8", 8), ("level", "u8", 9),
         ("last", "u32", 12), ("head", "ptr", 16)]
MAX_RECORDS = 64
MAX_WALK = 16


def sign(raw, kind):
    bits = TYPES[kind][2] * 8
    if TYPES[kind][4] and raw >= 1 << (bits - 1):
        return raw - (1 << bits)
    return raw


def trunc(value, kind):
    return value & ((1 << (TYPES[kind][2] * 8)) - 1)


def lit(value):
    return f"{value}u" if value > 0x7FFF else str(value)


def hexlit(value):
    return f"0x{value:08X}"


@dataclass
class Record:
    name: str
    fields: list  # (name, type)

    @property
    def size(self):
        return sum(TYPES[t][2] for _, t in self.fields)

    def offsets(self):
        at, out = 0, []
        for name, kind in self.fields:
            out.append((name, kind, at))
            at += TYPES[kind][2]
        return out


@dataclass
class Function:
    name: str
    kind: str
    ret: str
    params: list  # (type, name)
    body: list  # lines after the trace hook
    comment: str
    public: bool = False
    address: int = 0
    data: dict = field(default_factory=dict)

    @property
    def signature(self):
        return f"{self.ret}({', '.join(f'{t} {n}' for t, n in self.params)})"

    def lines(self):
        return len(self.body) + 5  # comment, signature, trace hook, brace, registration or blank


@dataclass
class Subsystem:
    index: int
    group: str
    name: str
    prefix: str  # CamelCase, unique
    other: "Subsystem" = None  # the subsystem whose entry this one calls through the table
    records: list = field(default_factory=list)
    functions: list = field(default_factory=list)
    files: dict = field(default_factory=dict)  # path -> text
    tests: dict = field(default_factory=dict)
    test_cases: int = 0
    parts: int = 1  # operation files
    answer: int = 0  # what the double of the other subsystem's entry adds to what it is told

    @property
    def ns(self):
        return f"tavo::{self.group}::{self.name}"

    @property
    def folder(self):
        return f"{self.group}/{self.name}"

    @property
    def data_base(self):
        return DATA_BASE + self.index * DATA_STRIDE

    @property
    def notify(self):
        return f"k{self.prefix}Notify"

    @property
    def test_block(self):
        return TEST_BLOCK + (self.index % TEST_BLOCKS) * TEST_BLOCK_SIZE


def make_subsystems(count, groups):
    if not 2 <= count <= MAX_SUBSYSTEMS:
        raise ValueError(f"the number of subsystems must be 2 to {MAX_SUBSYSTEMS}")
    subs = []
    for i in range(count):
        word = WORDS[i % len(WORDS)]
        subs.append(Subsystem(i, groups[i % len(groups)], f"{word}_{i:04d}",
                              f"{word.capitalize()}{i:04d}"))
    for i, s in enumerate(subs):
        s.other = subs[i - 1]
    return subs


# ---- Functions -----------------------------------------------------------------------------------


OPS_FILE_LINES = 10  # an operation file's lines besides its functions


class Builder:
    """Makes the functions of one subsystem, each with what its test needs to know."""

    def __init__(self, sub, rng):
        self.s, self.rng = sub, rng
        self.used = set()
        p = sub.prefix
        self.item, self.table, self.state = f"{p}Item", f"{p}Table", f"{p}State"

    def fresh(self, stem):
        for noun in self.rng.sample(NOUNS, len(NOUNS)):
            if stem + noun not in self.used:
                self.used.add(stem + noun)
                return stem + noun
        n = len(self.used)
        self.used.add(f"{stem}{n}")
        return f"{stem}{n}"

    def loop_items(self):
        return [f"  const uint32_t used = UsedItems(*table);",
                f"  const vdk::GuestPtr<{self.item}> items = table->items;",
                "  for (uint32_t j = 0; j < used; ++j) {"]

    def sum_records(self, rec):
        mults = [self.rng.choice([3, 5, 7, 9, 11, 13]) for _ in rec.fields]
        body = ["  const uint32_t bounded = Bounded(count, kMaxRecords);",
                "  uint32_t total = 0;",
                "  for (uint32_t j = 0; j < bounded; ++j) {",
                f"    const {rec.name}& r = first[static_cast<int32_t>(j)];"]
        for (fname, _), m in zip(rec.fields, mults):
            body.append(f"    total += static_cast<uint32_t>(r.{fname}) * {m}u;")
        body += ["  }", "  return total;"]
        return Function(self.fresh("Sum"), "sum", "uint32_t",
                        [(f"vdk::GuestPtr<{rec.name}>", "first"), ("uint32_t", "count")], body,
                        f"The weighted fields of count {rec.name[len(self.s.prefix):]} records.",
                        data={"rec": rec, "mults": mults})

    def fill_records(self, rec):
        steps = [self.rng.choice([1, 2, 3, 5, 7, 0x101, 0x1001]) for _ in rec.fields]
        body = ["  const uint32_t bounded = Bounded(count, kMaxRecords);",
                "  for (uint32_t j = 0; j < bounded; ++j) {",
                f"    {rec.name}& r = first[static_cast<int32_t>(j)];"]
        for (fname, kind), st in zip(rec.fields, steps):
            body.append(f"    r.{fname} = static_cast<{TYPES[kind][1]}>(seed + j * {st}u);")
        body += ["  }", "  return bounded;"]
        return Function(self.fresh("Fill"), "fill", "uint32_t",
                        [(f"vdk::GuestPtr<{rec.name}>", "first"), ("uint32_t", "count"),
                         ("uint32_t", "seed")], body,
                        f"Fills count {rec.name[len(self.s.prefix):]} records from seed; how many.",
                        data={"rec": rec, "steps": steps})

    def find_item(self):
        key = self.rng.choice(["id", "value"])
        body = self.loop_items() + [f"    const uint32_t {key} = items[static_cast<int32_t>(j)].{key};",
                                    f"    if ({key} == wanted) return (items + static_cast<int32_t>(j)).address();",
                                    "  }", "  return 0;"]
        return Function(self.fresh("Find"), "find", "uint32_t",
                        [(f"vdk::GuestPtr<{self.table}>", "table"), ("uint32_t", "wanted")], body,
                        f"The first used item whose {key} is wanted, 0 when there is none.",
                        data={"key": key})

    def bump_item(self):
        bit = self.rng.choice([1, 2, 4, 8, 16, 32, 64, 128])
        body = [f"  {self.item}& it = *item;",
                "  const uint32_t wanted = static_cast<uint32_t>(it.count) + n;",
                "  const uint16_t limit = it.limit;",
                "  if (wanted > limit) {",
                "    it.count = limit;",
                f"    it.flags |= uint8_t{{{bit}}};",
                "  } else {",
                "    it.count = static_cast<uint16_t>(wanted);",
                "  }",
                "  return it.count;"]
        return Function(self.fresh("Bump"), "bump", "uint16_t",
                        [(f"vdk::GuestPtr<{self.item}>", "item"), ("uint16_t", "n")], body,
                        f"Counts n more up to the limit; reaching past it sets flag {bit}.",
                        data={"bit": bit})

    def walk_chain(self):
        m = self.rng.choice([2, 3, 5, 6, 10])
        body = ["  uint32_t total = 0;",
                "  uint32_t steps = 0;",
                f"  for (vdk::GuestPtr<{self.item}> at = head; at && steps < kMaxWalk; ++steps) {{",
                f"    total += at->value * {m}u + steps;",
                "    at = at->next;",
                "  }",
                "  return total;"]
        return Function(self.fresh("Walk"), "walk", "uint32_t",
                        [(f"vdk::GuestPtr<{self.item}>", "head")], body,
                        "The weighted values along the chain from head (at most kMaxWalk items).",
                        data={"m": m})

    def set_mode(self):
        k = self.rng.randrange(1, 0x100)
        o = self.s.other
        body = [f"  {self.state}& state = *k{self.s.prefix}StateAt;",
                "  state.mode = mode;",
                "  state.counter += 1u;",
                f"  state.last = ::{o.ns}::{o.notify}(mode + {k}u);"]
        return Function(self.fresh("Set"), "set", "void", [("uint32_t", "mode")], body,
                        f"Sets the mode, counts the change and keeps what {o.name} answers.",
                        data={"k": k})

    def notify(self):
        m = self.rng.choice([3, 7, 9, 17])
        body = [f"  return value * {m}u + k{self.s.prefix}StateAt->counter;"]
        f = Function(f"{self.s.prefix}Notify", "notify", "uint32_t", [("uint32_t", "value")], body,
                     "What other subsystems are told for a value: scaled, plus the change count.",
                     public=True, data={"m": m})
        return f

    def scale_values(self):
        body = [f"  const uint32_t factor = *k{self.s.prefix}ScaleConstant;"] + self.loop_items() + [
            f"    {self.item}& it = items[static_cast<int32_t>(j)];",
            "    it.value = static_cast<uint32_t>((static_cast<uint64_t>(it.value) * factor) >>",
            "                                     (shift & 31u));",
            "  }", "  return used;"]
        return Function(self.fresh("Scale"), "scale", "uint32_t",
                        [(f"vdk::GuestPtr<{self.table}>", "table"), ("uint32_t", "shift")], body,
                        "Scales every used item's value by the image's factor, shifted down.")

    def total_values(self):
        bias = self.rng.randrange(0, 1000)
        body = [f"  uint32_t total = {bias}u;"] + self.loop_items() + [
            "    total += items[static_cast<int32_t>(j)].value;", "  }",
            "  table->total = total;", "  return total;"]
        return Function(self.fresh("Total"), "total", "uint32_t",
                        [(f"vdk::GuestPtr<{self.table}>", "table")], body,
                        "Adds up the used items' values into the table's total.",
                        data={"bias": bias})

    def count_flagged(self):
        body = ["  vdk::guest::StackLocal<vdk::be_u32> tally;"] + self.loop_items() + [
            "    if ((items[static_cast<int32_t>(j)].flags & mask) != 0) *tally += 1u;", "  }",
            "  return *tally;"]
        return Function(self.fresh("Count"), "count", "uint32_t",
                        [(f"vdk::GuestPtr<{self.table}>", "table"), ("uint8_t", "mask")], body,
                        "The used items with a flag of the mask, tallied in a guest stack cell.")

    def reset_items(self):
        keep = self.rng.choice([0x0F, 0xF0, 0x3C, 0x81])
        body = self.loop_items() + [f"    {self.item}& it = items[static_cast<int32_t>(j)];",
                                    "    it.count = 0;", "    it.level = level;",
                                    f"    it.flags &= uint8_t{{0x{keep:02X}}};", "  }"]
        return Function(self.fresh("Reset"), "reset", "void",
                        [(f"vdk::GuestPtr<{self.table}>", "table"), ("uint8_t", "level")], body,
                        f"Clears the used items' counts, sets their level, keeps flags 0x{keep:02X}.",
                        data={"keep": keep})


def make_records(sub, rng, target_lines):
    p = sub.prefix
    aux = []
    lines = len(records_header(sub))  # the fixed records, globals and constants
    nouns = rng.sample(NOUNS, len(NOUNS))
    while lines < target_lines and len(aux) < len(nouns):
        fields = [(n, rng.choice(list(TYPES))) for n in rng.sample(FIELD_NAMES, rng.randrange(3, 7))]
        rec = Record(f"{p}{nouns[len(aux)]}", fields)
        aux.append(rec)
        lines += len(fields) * 2 + 4
    return aux


def make_functions(sub, rng, target_lines):
    b = Builder(sub, rng)
    plain = [b.find_item, b.bump_item, b.walk_chain, b.set_mode, b.scale_values, b.total_values,
             b.count_flagged, b.reset_items]
    funcs = [b.notify()]
    lines = funcs[0].lines() + OPS_FILE_LINES * sub.parts
    k = 0
    while lines < target_lines:
        rec = sub.records[k % len(sub.records)] if sub.records else None
        for make in ([lambda: b.sum_records(rec), lambda: b.fill_records(rec)] if rec else []) + plain:
            if lines >= target_lines:
                break
            f = make()
            funcs.append(f)
            lines += f.lines()
        k += 1
    return funcs


# ---- Files -----------------------------------------------------------------------------------------


def record_lines(name, fields, size, pointee=None):
    out = [f"struct {name} {{"]
    at = 0
    checks = [f"VDK_RECORD_SIZE({name}, {size});"]
    for fname, kind, off in fields:
        if off > at:
            out.append(f"  vdk::Pad<{off - at}> unused_{at};")
        ctype = TYPES[kind][0] if kind in TYPES else f"vdk::be_ptr<{pointee}>"
        out.append(f"  {ctype} {fname};")
        at = off + (TYPES[kind][2] if kind in TYPES else 4)
        if off:
            checks.append(f"VDK_RECORD_OFFSET({name}, {fname}, {off});")
    if size > at:
        out.append(f"  vdk::Pad<{size - at}> unused;")
    return out + ["};"] + checks


def records_header(sub):
    p, d = sub.prefix, sub.data_base
    out = [f"// The {sub.name} subsystem's records and globals: its items, their table, its state and",
           "// the records its operations fill and weigh.",
           "#pragma once", "", "#include <cstdint>", "", "#include <vdk/guest/be.h>",
           "#include <vdk/guest/pointer.h>", "", f"namespace {sub.ns} {{", "",
           "// One item: an id, a count up to a limit, a value and the next item of a chain."]
    out += record_lines(f"{p}Item", ITEM, ITEM_SIZE, f"{p}Item")
    out += ["", "// The items in use and the room for them."]
    out += record_lines(f"{p}Table", TABLE, 16, f"{p}Item")
    out += ["", "// The subsystem's state: the mode, how often it changed and what was last answered."]
    out += record_lines(f"{p}State", STATE, 20, f"{p}Item")
    for rec in sub.records:
        out += ["", f"// A {rec.name[len(p):].lower()} record."]
        out += record_lines(rec.name, rec.offsets(), rec.size)
    out += ["", f"inline constexpr uint32_t kMaxRecords = {MAX_RECORDS};",
            f"inline constexpr uint32_t kMaxWalk = {MAX_WALK};", "",
            f"inline constexpr vdk::GuestPtr<{p}State> k{p}StateAt{{{hexlit(d)}}};",
            f"inline constexpr vdk::GuestPtr<{p}Table> k{p}TableAt{{{hexlit(d + 0x20)}}};",
            "// A constant of the console image.",
            f"inline constexpr vdk::GuestPtr<vdk::be_u32> k{p}ScaleConstant{{{hexlit(d + 0x40)}}};",
            f"inline constexpr vdk::GuestPtr<vdk::be_u8> k{p}Module{{{hexlit(d + 0x44)}}};", "",
            f"}}  // namespace {sub.ns}"]
    return out


def api_header(sub):
    out = [f"// The {sub.name} subsystem: the entries other subsystems call.", "#pragma once", "",
           "#include <cstdint>", "", "#include <vdk/guest/be.h>", "#include <vdk/guest/entry.h>",
           "#include <vdk/guest/pointer.h>", "", f'#include "{sub.folder}/{sub.name}_records.h"', "",
           f"namespace {sub.ns} {{", ""]
    for f in sub.functions:
        if f.public:
            out.append(f"// {f.comment}")
            decl = f"inline constexpr vdk::guest::Entry<{hexlit(f.address)}, {f.signature}>"
            if len(decl) + len(f.name) + 2 <= 100:
                out.append(f"{decl} k{f.name};")
            else:
                out += [decl, f"    k{f.name};"]
    return out + ["", f"}}  // namespace {sub.ns}"]


def internal_header(sub):
    p = sub.prefix
    out = [f"// The {sub.name} subsystem's operations, for calls inside the subsystem (other",
           "// subsystems use the entries of its public header).", "#pragma once", "",
           "#include <cstdint>", "", "#include <vdk/guest/be.h>", "#include <vdk/guest/pointer.h>",
           "", f'#include "{sub.folder}/{sub.name}_api.h"',
           f'#include "{sub.folder}/{sub.name}_records.h"', "", f"namespace {sub.ns} {{", "",
           "inline uint32_t Bounded(uint32_t n, uint32_t limit) {", "  return n < limit ? n : limit;",
           "}", "// The items a table holds: its used count, within its capacity and kMaxRecords.",
           f"inline uint32_t UsedItems(const {p}Table& table) {{",
           "  const uint32_t used = table.used;", "  const uint32_t capacity = table.capacity;",
           "  return Bounded(used < capacity ? used : capacity, kMaxRecords);", "}", ""]
    for f in sub.functions:
        if not f.public:
            out.append(f"// {f.comment}")
        out.append(f"{f.ret} {f.name}({', '.join(f'{t} {n}' for t, n in f.params)});")
    return out + ["", f"}}  // namespace {sub.ns}"]


def function_lines(f):
    hook = f"  vdk::guest::Enter(k{f.name});" if f.public else f'  vdk::guest::Enter<"{f.name}">();'
    out = [f"// {f.comment}" if f.public else "",
           f"{f.ret} {f.name}({', '.join(f'{t} {n}' for t, n in f.params)}) {{", hook] + f.body + ["}"]
    if f.public:
        out.append(f"VDK_GUEST_FUNCTION(k{f.name}, {f.name});")
    return [line for line in out if line != ""] + [""]


def ops_file(sub, topic, funcs, runtime_includes):
    calls_other = any(f.kind == "set" for f in funcs)
    out = [f"// The {sub.name} subsystem: {topic}.", ""]
    out += [f"#include <{inc}>" for inc in runtime_includes]
    if runtime_includes:
        out.append("")
    out += [f'#include "{sub.folder}/{sub.name}_api.h"', f'#include "{sub.folder}/{sub.name}_internal.h"']
    if calls_other:
        out.append(f'#include "{sub.other.folder}/{sub.other.name}_api.h"')
    out += ["", f"namespace {sub.ns} {{", ""]
    for f in funcs:
        out += function_lines(f)
    return out + [f"}}  // namespace {sub.ns}"]


def split(items, sizes, parts):
    """Splits items into `parts` consecutive runs of about equal total size."""
    total = sum(sizes)
    runs, run, acc = [], [], 0
    for item, size in zip(items, sizes):
        run.append(item)
        acc += size
        if len(runs) < parts - 1 and acc >= total * (len(runs) + 1) / parts:
            runs.append(run)
            run = []
    runs.append(run)
    return [r for r in runs if r]


class Includes:
    """Hands out the runtime headers the landed files include, at the landed rate per file."""

    def __init__(self, pool, files):
        self.pool, self.rate, self.n = pool, len(pool) / max(files, 1), 0

    def next(self):
        if not self.pool:
            return []
        lo, hi = int(self.n * self.rate), int((self.n + 1) * self.rate)
        self.n += 1
        return sorted({self.pool[k % len(self.pool)] for k in range(lo, hi)})


def generate_guest(sub, shape, guest_includes):
    rng = random.Random(f"guest-{sub.index}")
    sub.records = make_records(sub, rng, shape["records_lines"])
    sub.parts = max(1, round(shape["cpp_files"]))
    sub.functions = make_functions(sub, rng, shape["cpp_files"] * shape["cpp_lines"])
    # Public entries until the public header is as long as the landed ones (a formatted entry
    # takes one line, or three when it does not fit on one).
    api_lines = len(api_header(sub))
    for f in sub.functions:
        if f.kind == "notify" or api_lines < shape["api_lines"]:
            f.public = True
            one = f"inline constexpr vdk::guest::Entry<0x00000000, {f.signature}> k{f.name};"
            api_lines += 2 if len(one) <= 100 else 4
    address = CODE_BASE + sub.index * CODE_STRIDE
    for f in sub.functions:
        if f.public:
            f.address = address
            address += 4
    if address > CODE_BASE + (sub.index + 1) * CODE_STRIDE:
        raise ValueError("too many entries for one subsystem's code addresses")
    base = f"generated/default/{sub.folder}/{sub.name}"
    sub.files[f"{base}_records.h"] = records_header(sub)
    sub.files[f"{base}_api.h"] = api_header(sub)
    sub.files[f"{base}_internal.h"] = internal_header(sub)
    runs = split(sub.functions, [f.lines() for f in sub.functions], sub.parts)
    for k, run in enumerate(runs):
        topic = ", ".join(sorted({f.kind for f in run}))
        sub.files[f"{base}_ops{k}.cpp"] = ops_file(sub, topic, run, guest_includes.next())


# ---- Tests ------------------------------------------------------------------------------------------


def call(sub, f, args):
    target = f"k{f.name}" if f.public else f.name
    return f"{target}({', '.join(args)})"


class TestWriter:
    """The test cases of one subsystem, each computing its expectations from what it plants."""

    def __init__(self, sub, rng):
        self.s, self.rng = sub, rng

    def items(self, n):
        out = []
        for j in range(n):
            out.append({"id": self.rng.randrange(1, 5000), "count": self.rng.randrange(0, 20),
                        "limit": self.rng.randrange(10, 40), "value": self.rng.randrange(0, 1 << 20),
                        "next": "0", "flags": self.rng.randrange(0, 256),
                        "level": self.rng.randrange(0, 8)})
        return out

    def plant_items(self, items, used=None, capacity=None):
        lines = []
        for j, it in enumerate(items):
            lines.append(f"  PlantItem(kItemsAt + {j * ITEM_SIZE}, {it['id']}, {it['count']}, "
                         f"{it['limit']}, {it['value']}, {it['next']}, {it['flags']}, {it['level']});")
        used = len(items) if used is None else used
        capacity = len(items) if capacity is None else capacity
        lines.append(f"  PlantTable(kTableAt, {used}, {capacity}, kItemsAt);")
        return lines, min(used, capacity, MAX_RECORDS)

    def table_arg(self):
        return f"vdk::GuestPtr<{self.s.prefix}Table>(kTableAt)"

    def case(self, f, n):
        fn = getattr(self, "t_" + f.kind)
        title, body = fn(f, n)
        return [f"TEST_F({self.s.prefix}Test, {f.name}{title}) {{"] + body + ["}", ""]

    def recs(self, rec, n):
        return [[self.rng.randrange(0, 1 << (TYPES[k][2] * 8)) for _, k in rec.fields]
                for _ in range(n)]

    def plant_recs(self, rec, values):
        return [f"  Plant{rec.name}(kBlock + {j * rec.size}, {', '.join(lit(v) for v in vals)});"
                for j, vals in enumerate(values)]

    def weigh(self, f, values):
        total = 0
        for vals in values:
            for (_, kind), m, raw in zip(f.data["rec"].fields, f.data["mults"], vals):
                total += (sign(raw, kind) & MASK32) * m
        return total & MASK32

    def t_sum(self, f, n):
        rec = f.data["rec"]
        values = self.recs(rec, 2 + n % 3)
        arg = f"vdk::GuestPtr<{rec.name}>(kBlock)"
        body = self.plant_recs(rec, values) + [
            f"  EXPECT_EQ({call(self.s, f, [arg, str(len(values))])}, {self.weigh(f, values)}u);",
            f"  EXPECT_EQ({call(self.s, f, [arg, '1'])}, {self.weigh(f, values[:1])}u);",
            f"  EXPECT_EQ({call(self.s, f, [arg, '0'])}, 0u);"]
        return f"WeighsEachFieldOfEveryRecord{n}", body

    def t_fill(self, f, n):
        rec = f.data["rec"]
        count, seed = 2 + n % 3, self.rng.randrange(0, 1 << 16)
        arg = f"vdk::GuestPtr<{rec.name}>(kBlock)"
        body = [f"  PlantU8(kBlock + {count * rec.size}, 0x5A);",
                f"  EXPECT_EQ({call(self.s, f, [arg, str(count), str(seed)])}, {count}u);"]
        for j in range(count):
            for (fname, kind, off), st in zip(rec.offsets(), f.data["steps"]):
                raw = trunc((seed + j * st) & MASK32, kind)
                suffix = "u" if TYPES[kind][2] == 4 else ""
                body.append(f"  EXPECT_EQ(Read{TYPES[kind][3]}(kBlock + {j * rec.size + off}), "
                            f"{raw}{suffix});  // {fname}")
        body.append(f"  EXPECT_EQ(ReadU8(kBlock + {count * rec.size}), 0x5A);  // the next record")
        return f"WritesSeedAndStepsIntoEachRecord{n}", body

    def t_find(self, f, n):
        key = f.data["key"]
        items = self.items(3 + n % 3)
        for j, it in enumerate(items):
            it[key] = 1000 * (j + 1) + n
        lines, used = self.plant_items(items, used=len(items) - 1)
        hit = self.rng.randrange(0, used)
        body = lines + [
            f"  EXPECT_EQ({call(self.s, f, [self.table_arg(), str(items[hit][key])])}, "
            f"kItemsAt + {hit * ITEM_SIZE});",
            f"  EXPECT_EQ({call(self.s, f, [self.table_arg(), str(items[-1][key])])}, 0u);  "
            "// beyond the used items",
            f"  EXPECT_EQ({call(self.s, f, [self.table_arg(), '7'])}, 0u);"]
        return f"FindsOnlyUsedItems{n}", body

    def t_bump(self, f, n):
        it = self.items(1)[0]
        it["flags"] &= ~f.data["bit"] & 0xFF
        step = self.rng.randrange(1, 6)
        first = it["count"] + step
        arg = f"vdk::GuestPtr<{self.s.prefix}Item>(kItemsAt)"
        lines, _ = self.plant_items([it])
        body = lines
        if first <= it["limit"]:
            body.append(f"  EXPECT_EQ({call(self.s, f, [arg, str(step)])}, {first});")
            body.append(f"  EXPECT_EQ(ReadU8(kItemsAt + 16), {it['flags']});")
        big = it["limit"] + 5
        body += [f"  EXPECT_EQ({call(self.s, f, [arg, str(big)])}, {it['limit']});",
                 f"  EXPECT_EQ(ReadU16(kItemsAt + 4), {it['limit']});",
                 f"  EXPECT_EQ(ReadU8(kItemsAt + 16), {it['flags'] | f.data['bit']});"]
        return f"CountsUpToTheLimit{n}", body

    def t_walk(self, f, n):
        items = self.items(3 + n % 2)
        for j in range(len(items) - 1):
            items[j]["next"] = f"kItemsAt + {(j + 1) * ITEM_SIZE}"
        loop = n % 2 == 1
        if loop:
            items[-1]["next"] = "kItemsAt"
        lines, _ = self.plant_items(items)
        total, steps, j = 0, 0, 0
        while steps < (MAX_WALK if loop else len(items)):
            total += items[j]["value"] * f.data["m"] + steps
            steps += 1
            j = (j + 1) % len(items)
        arg = f"vdk::GuestPtr<{self.s.prefix}Item>(kItemsAt)"
        body = lines[:-1] + [f"  EXPECT_EQ({call(self.s, f, [arg])}, {total & MASK32}u);",
                             f"  EXPECT_EQ({call(self.s, f, [f'vdk::GuestPtr<{self.s.prefix}Item>()'])}, 0u);"]
        return ("StopsAfterTheLastStep" if loop else "FollowsTheChain") + str(n), body

    def t_set(self, f, n):
        mode, counter = self.rng.randrange(0, 1 << 16), self.rng.randrange(0, 1000)
        d = self.s.data_base
        sent = (mode + f.data["k"]) & MASK32
        body = [f"  PlantU32({hexlit(d + 4)}, {counter});",
                f"  {call(self.s, f, [str(mode)])};",
                f"  EXPECT_EQ(ReadU32({hexlit(d)}), {mode}u);",
                f"  EXPECT_EQ(ReadU32({hexlit(d + 4)}), {counter + 1}u);",
                f"  EXPECT_EQ(ReadU32({hexlit(d + 12)}), {(sent + self.answer) & MASK32}u);",
                f"  EXPECT_EQ(notes_, (std::vector<uint32_t>{{{sent}}}));"]
        return f"CountsTheChangeAndKeepsTheAnswer{n}", body

    def t_notify(self, f, n):
        value, counter = self.rng.randrange(0, 1 << 20), self.rng.randrange(0, 1000)
        body = [f"  PlantU32({hexlit(self.s.data_base + 4)}, {counter});",
                f"  EXPECT_EQ({call(self.s, f, [str(value)])}, {(value * f.data['m'] + counter) & MASK32}u);",
                f'  EXPECT_STREQ(vdk::trace::LastFunction(), "__imp__sub_{f.address:08X}");']
        return f"ScalesAndAddsTheChangeCount{n}", body

    def t_scale(self, f, n):
        items = self.items(3)
        factor, shift = self.rng.randrange(1, 1 << 12), self.rng.randrange(0, 8)
        lines, used = self.plant_items(items, capacity=2)
        body = [f"  PlantU32({hexlit(self.s.data_base + 0x40)}, {factor});"] + lines + [
            f"  EXPECT_EQ({call(self.s, f, [self.table_arg(), str(shift)])}, {used}u);"]
        for j, it in enumerate(items):
            v = ((it["value"] * factor) >> shift) & MASK32 if j < used else it["value"]
            body.append(f"  EXPECT_EQ(ReadU32(kItemsAt + {j * ITEM_SIZE + 8}), {v}u);")
        return f"ScalesTheItemsWithinTheCapacity{n}", body

    def t_total(self, f, n):
        items = self.items(2 + n % 4)
        lines, used = self.plant_items(items)
        total = (f.data["bias"] + sum(it["value"] for it in items[:used])) & MASK32
        body = lines + [f"  EXPECT_EQ({call(self.s, f, [self.table_arg()])}, {total}u);",
                        f"  EXPECT_EQ(ReadU32(kTableAt + 12), {total}u);"]
        return f"KeepsTheSumInTheTable{n}", body

    def t_count(self, f, n):
        items = self.items(4)
        mask = self.rng.choice([1, 3, 0x10, 0x81])
        lines, used = self.plant_items(items)
        count = sum(1 for it in items[:used] if it["flags"] & mask)
        body = lines + [f"  EXPECT_EQ({call(self.s, f, [self.table_arg(), str(mask)])}, {count}u);",
                        f"  EXPECT_EQ({call(self.s, f, [self.table_arg(), '0'])}, 0u);"]
        return f"TalliesTheFlaggedItems{n}", body

    def t_reset(self, f, n):
        items = self.items(3)
        level = self.rng.randrange(0, 8)
        lines, used = self.plant_items(items, used=2)
        body = lines + [f"  {call(self.s, f, [self.table_arg(), str(level)])};"]
        for j, it in enumerate(items):
            base = j * ITEM_SIZE
            reset = j < used
            body += [f"  EXPECT_EQ(ReadU16(kItemsAt + {base + 4}), {0 if reset else it['count']});",
                     f"  EXPECT_EQ(ReadU8(kItemsAt + {base + 17}), {level if reset else it['level']});",
                     f"  EXPECT_EQ(ReadU8(kItemsAt + {base + 16}), "
                     f"{it['flags'] & f.data['keep'] if reset else it['flags']});"]
        return f"ClearsOnlyTheUsedItems{n}", body

    def table_case(self, f):
        """A parameterised table over the count of a weighing function."""
        rec = f.data["rec"]
        values = self.recs(rec, 4)
        name, case = f"{self.s.prefix}{f.name}CountTest", f"{f.name}Case"
        arg = f"vdk::GuestPtr<{rec.name}>(kBlock)"
        body = [f"struct {case} {{", "  uint32_t count;", "  uint32_t expected;", "};", "",
                f"class {name} : public {self.s.prefix}Test,",
                f"    public ::testing::WithParamInterface<{case}> {{}};", "",
                f"TEST_P({name}, WeighsOnlyTheRecordsAsked) {{"]
        body += self.plant_recs(rec, values)
        body += [f"  EXPECT_EQ({call(self.s, f, [arg, 'GetParam().count'])}, GetParam().expected);",
                 "}", "", f"INSTANTIATE_TEST_SUITE_P(Counts, {name},", "                         ::testing::Values("]
        body += [f"                             {case}{{{c}, {self.weigh(f, values[:c])}u}}"
                 + ("));" if c == 4 else ",") for c in range(5)]
        return body + [""]


def fixture_header(sub, includes):
    p, o = sub.prefix, sub.other
    out = [f"// Shared fixture of the {sub.name} tests: fresh guest memory with the registered functions",
           f"// installed, a double for {o.name}'s entry that records what it is told, and helpers that",
           "// plant the subsystem's records at their offsets.", "#pragma once", "",
           "#include <cstdint>", "#include <utility>", "#include <vector>", "",
           "#include <gtest/gtest.h>", ""]
    out += [f"#include <{inc}>" for inc in includes if not inc.startswith("support/")]
    out += [f'#include "{sub.folder}/{sub.name}_api.h"',
            f'#include "{sub.folder}/{sub.name}_internal.h"',
            f'#include "{sub.folder}/{sub.name}_records.h"',
            f'#include "{o.folder}/{o.name}_api.h"', '#include "support/guest_test.h"']
    out += [f'#include "{inc}"' for inc in includes if inc.startswith("support/")]
    out += ["", f"namespace {sub.ns}::test {{", "",
            f"inline constexpr uint32_t kBlock = {hexlit(sub.test_block)};",
            "inline constexpr uint32_t kTableAt = kBlock + 0x100;",
            "inline constexpr uint32_t kItemsAt = kBlock + 0x200;", "",
            f"class {p}Test : public GuestTest {{", " protected:", "  void SetUp() override {",
            "    GuestTest::SetUp();", "    InstallRegisteredFunctions();",
            f"    RegisterDouble(::{o.ns}::{o.notify}, [this](uint32_t value) {{",
            "      notes_.push_back(value);", f"      return value + {sub.answer}u;", "    });", "  }", "",
            "  // An item at its offsets.",
            "  void PlantItem(uint32_t address, uint32_t id, uint16_t count, uint16_t limit,",
            "                 uint32_t value, uint32_t next, uint8_t flags, uint8_t level) {",
            "    PlantU32(address, id);", "    PlantU16(address + 4, count);",
            "    PlantU16(address + 6, limit);", "    PlantU32(address + 8, value);",
            "    PlantU32(address + 12, next);", "    PlantU8(address + 16, flags);",
            "    PlantU8(address + 17, level);", "  }", "",
            "  void PlantTable(uint32_t address, uint32_t used, uint32_t capacity, uint32_t items) {",
            "    PlantU32(address, used);", "    PlantU32(address + 4, capacity);",
            "    PlantU32(address + 8, items);", "    PlantU32(address + 12, 0);", "  }"]
    for rec in sub.records:
        params = ", ".join(f"uint32_t {n}" for n, _ in rec.fields)
        head = f"  void Plant{rec.name}(uint32_t address, {params}) {{"
        if len(head) > 100:
            head = f"  void Plant{rec.name}(uint32_t address,\n      {params}) {{"
        out += ["", head]
        for n, kind, off in rec.offsets():
            suffix = TYPES[kind][3]
            ctype = {"U8": "uint8_t", "U16": "uint16_t", "U32": "uint32_t"}[suffix]
            value = n if suffix == "U32" else f"static_cast<{ctype}>({n})"
            out.append(f"    PlantU{suffix[1:]}(address + {off}, {value});" if off else
                       f"    PlantU{suffix[1:]}(address, {value});")
        out.append("  }")
    out += ["", "  std::vector<uint32_t> notes_;  // what the other subsystem was told", "};", "",
            f"}}  // namespace {sub.ns}::test"]
    return "\n".join(out).split("\n")


def generate_tests(sub, shape, folder, test_includes):
    rng = random.Random(f"tests-{sub.index}")
    sub.answer = 0x100 * (sub.index % 250 + 1)
    w = TestWriter(sub, rng)
    w.answer = sub.answer
    fixture = f"{sub.group}_{sub.name}_fixture.h"
    sub.tests[f"{folder}/{fixture}"] = fixture_header(sub, test_includes.next())
    parts = max(1, round(shape["test_files"]))
    target = shape["test_files"] * shape["test_lines"] / parts
    funcs = sub.functions
    cursor, rounds = 0, {}
    for k in range(parts):
        head = [f"// The {sub.name} subsystem's operations, part {k + 1}: what they read, write and answer.",
                "#include <cstdint>", "#include <utility>", "#include <vector>", ""]
        head += [f"#include <{inc}>" for inc in test_includes.next() if not inc.startswith("support/")]
        head += [f'#include "{fixture}"', "", f"namespace {sub.ns}::test {{", "namespace {", ""]
        body = []
        sums = [f for f in funcs if f.kind == "sum"]
        if sums:
            body += w.table_case(sums[k % len(sums)])
            sub.test_cases += 5
        while True:
            f = funcs[cursor % len(funcs)]
            n = rounds.get(f.name, -1) + 1
            case = w.case(f, n)
            now = len(head) + len(body) + 2
            if now >= target or now + len(case) - target > target - now:
                break
            cursor += 1
            rounds[f.name] = n
            body += case
            sub.test_cases += 1
        sub.tests[f"{folder}/{sub.group}_{sub.name}_part{k}_test.cpp"] = (
            head + body + ["}  // namespace", f"}}  // namespace {sub.ns}::test"])


def generate(count, groups, shape, folder_of, guest_pool, test_pool):
    """The subsystems with their files. guest_pool and test_pool: the runtime headers the landed
    guest and test files include, and the number of those files."""
    subs = make_subsystems(count, groups)
    guest_includes = Includes(*guest_pool)
    test_includes = Includes(*test_pool)
    for s in subs:
        generate_guest(s, shape, guest_includes)
    for s in subs:
        generate_tests(s, shape, folder_of(s.group), test_includes)
    return subs
