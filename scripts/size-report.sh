#!/usr/bin/env bash
# Where the bytes of a shipped program go, from its link map (GNU ld -Map): the file bytes of
# every input section, summed per part (the C++ library in its families, libgcc, the MinGW
# runtime, zlib, each of our folders, the resources, the import tables) as code (.text), data
# (.rdata, .data, .tls, .CRT, .idata, .reloc), unwind tables (.eh_frame) and resources (.rsrc).
# What no input section holds (headers, the padding to the file's 512-byte sections) is the rest
# up to the program's size. The shipped tree writes a map beside each program's objects, where
# the link runs (cmake/BuildTrees.cmake); run this after a build, and again after a change, to
# compare. With --why, also each member of the C++ library and libgcc that came in and the
# reference that brought it, as the map's "Archive member included to satisfy reference" part
# gives them (what pulls in the locale or the streams).
#   size-report.sh [--why] [--from FOLDER] MAP_OR_BUILD_FOLDER...
# A folder stands for every program map under it. FOLDER is where the link ran, against which a
# map's relative paths (its objects, its program) are read: by default the map's own folder.
set -euo pipefail

usage() {
  echo "usage: size-report.sh [--why] [--from FOLDER] MAP_OR_BUILD_FOLDER..." >&2
  exit 2
}
why=0
from=
while (($# > 0)); do
  case $1 in
    --why) why=1; shift ;;
    --from) (($# >= 2)) || usage; from=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
(($# > 0)) || usage
maps=()
for given in "$@"; do
  if [[ -d $given ]]; then
    while IFS= read -r -d '' found; do maps+=("$found"); done < <(
      find "$given" -name '*.map' -not -path '*/CMakeFiles/*' -print0 | sort -z)
  elif [[ -f $given ]]; then
    maps+=("$given")
  else
    echo "$given: no such map or folder" >&2
    exit 1
  fi
done
((${#maps[@]} > 0)) || { echo "no link maps in $*" >&2; exit 1; }

exec python3 - "$why" "$from" "${maps[@]}" <<'PY'
import os, re, sys
from collections import defaultdict

why, given_from, map_paths = sys.argv[1] == "1", sys.argv[2], sys.argv[3:]

# The C++ library's members by family, by file name (libstdc++.a of GCC 12).
FAMILIES = [
    ("name demangler", r"cp-demangle"),
    ("verbose terminate handler", r"vterminate"),
    ("std::filesystem", r"(cow-)?fs_(path|dir|ops)"),
    ("std::random_device", r"random"),
    ("string streams", r"(lt5-|cow-)?sstream-inst|(cow-)?istream-string|strstream"),
    ("iostreams", r"ios(_init|_locale|_failure|-inst)?|cxx11-ios_failure|(lt3-)?(i|o)stream(-inst)?|"
                  r"iostream-inst|streambuf(-inst)?|(cow-)?fstream-inst|basic_file|globals_io|"
                  r"(cow-)?w?string-io-inst"),
    ("locale instances", r"(cow-)?locale(_init|_facets|-inst|name)?|c\+\+locale|"
                         r"(lt1-)?codecvt(_members)?|ctype(_members|_configure_char)?|"
                         r"\w+_members(_cow)?|(cow-|cxx11-)shim_facets|cxx11-w?locale-inst|"
                         r"wlocale-inst"),
    ("floating-point conversions", r"floating_(to|from)_chars|snprintf_lite"),
    ("strings", r"(lt2-|lt4-|cow-)?w?string-inst|sso_string"),
    ("exceptions and the language runtime",
     r"eh_\w+|new_\w+|del_\w+|\w*type_info|tinfo2?|guard(_error)?|pure|dyncast|vec|bad_\w+|"
     r"atexit_\w+|(cow-|cxx11-)?stdexcept|functexcept|system_error|hash_bytes|nested_exception|"
     r"new_handler|array_type_info"),
]
# The output sections that take bytes in the file, by the column they are counted in; the rest
# (.bss, and the debug sections that -s drops) take none.
COLUMN = {".text": "code", ".rdata": "data", ".data": "data", ".tls": "data", ".CRT": "data",
          ".ctors": "data", ".dtors": "data", ".idata": "data", ".reloc": "data",
          ".edata": "data", ".eh_frame": "unwind", ".pdata": "unwind", ".xdata": "unwind",
          ".rsrc": "resources"}
COLUMNS = ["code", "data", "unwind", "resources"]
PARTS = ["libstdc++", "libgcc", "MinGW runtime", "zlib", "ours", "resources", "import tables",
         "relocations"]


def family(member):
    stem = member[:-2] if member.endswith(".o") else member
    for name, pattern in FAMILIES:
        if re.fullmatch(pattern, stem):
            return name
    return "other members"


def tree_root(folder):
    """The build tree holding folder: the nearest folder upwards with a CMakeCache.txt."""
    probe = folder
    while probe != os.path.dirname(probe):
        if os.path.exists(os.path.join(probe, "CMakeCache.txt")):
            return probe
        probe = os.path.dirname(probe)
    return None


def classify(file, out_section, link_dir):
    """(part, detail) of one input section by the file it came from."""
    if out_section == ".rsrc":
        return ("resources", "")
    if out_section == ".idata":
        return ("import tables", "")
    if file in ("dll stuff", "linker stubs", ""):
        return ("relocations", "")
    m = re.search(r"([^/()]+\.a)\(([^()]+)\)$", file)
    archive, member = (m.group(1), m.group(2)) if m else (os.path.basename(file), "")
    if archive in ("libstdc++.a", "libsupc++.a"):
        return ("libstdc++", family(member))
    if archive in ("libgcc.a", "libgcc_eh.a"):
        return ("libgcc", "")
    if archive == "libz.a":
        return ("zlib", "")
    if file.startswith("/usr/"):
        return ("MinGW runtime", "")
    # Ours: the folder of the library, or of the program's own objects, in the build tree.
    archive_path = file[: file.rfind("(")] if m else file
    full = os.path.normpath(os.path.join(link_dir, archive_path))
    folder = re.sub(r"/CMakeFiles(/.*)?$", "", os.path.dirname(full))
    root = tree_root(folder)
    return ("ours", (os.path.relpath(folder, root) if root else folder) + "/")


def parse(lines, link_dir):
    """Bytes per (part, detail) and column, bytes per C++ library member, the output file."""
    sizes = defaultdict(lambda: defaultdict(int))
    members = defaultdict(int)
    output = None
    state = {"section": None}
    input_line = re.compile(r"^ (\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s*(.*)$")
    continued = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.*)$")

    def add(name, size, file):
        column = COLUMN.get(state["section"])
        if column is None or size == 0 or name in ("*fill*", "COMMON"):
            return
        file = file.strip()
        key = classify(file, state["section"], link_dir)
        sizes[key][column] += size
        if key[0] == "libstdc++":
            members[re.search(r"\(([^()]+)\)$", file).group(1)] += size

    in_memory_map = False
    pending = None
    for line in lines:
        if not in_memory_map:
            in_memory_map = line.startswith("Linker script and memory map")
            continue
        if line.startswith("OUTPUT("):
            output = line[len("OUTPUT("):].rsplit(" ", 1)[0]
            continue
        if line.startswith("."):
            state["section"] = line.split()[0]
            pending = None
            continue
        if pending is not None:
            m = continued.match(line)
            if m:
                add(pending, int(m.group(2), 16), m.group(3))
            pending = None
            continue
        m = input_line.match(line)
        if m:
            add(m.group(1), int(m.group(3), 16), m.group(4))
            continue
        m = re.match(r"^ (\S+)$", line)
        if m and not m.group(1).startswith("*"):
            pending = m.group(1)
    if not in_memory_map:
        return None
    return sizes, members, output


def row(label, values, indent):
    total = sum(values.get(c, 0) for c in COLUMNS)
    cells = "".join(f"{values.get(c, 0) / 1024:10.1f}" for c in COLUMNS)
    print(f"{' ' * indent}{label:<{40 - indent}}{cells}{total / 1024:10.1f}")
    return total


def reasons(lines):
    """The map's reasons for the C++ library's and libgcc's members: member <- file (symbol)."""
    found = []
    in_reasons = False
    member = None
    for line in lines:
        if line.startswith("Archive member included"):
            in_reasons = True
            continue
        if in_reasons and not line.startswith(" ") and line and "(" not in line:
            break
        if not in_reasons or not line.strip():
            continue
        if not line.startswith(" "):
            member = line.strip()
            continue
        m = re.search(r"(libstdc\+\+|libsupc\+\+|libgcc|libgcc_eh)\.a\(([^()]+)\)$", member or "")
        if m:
            found.append(f"{m.group(1)}({m.group(2)}) <- {re.sub(r'^[^ (]*/', '', line.strip())}")
    return found


status = 0
for number, map_path in enumerate(map_paths):
    link_dir = given_from or os.path.dirname(os.path.abspath(map_path))
    lines = open(map_path, encoding="utf-8", errors="replace").read().splitlines()
    parsed = parse(lines, link_dir)
    if parsed is None:
        print(f"{map_path}: not a GNU ld link map (no memory map part)", file=sys.stderr)
        status = 1
        continue
    sizes, members, output = parsed
    program = os.path.normpath(os.path.join(link_dir, output)) if output else None
    file_size = os.path.getsize(program) if program and os.path.exists(program) else None
    if number > 0:
        print()
    name = os.path.basename(program) if program else os.path.basename(map_path)
    print(f"{name}: " + (f"{file_size:,} bytes" if file_size is not None else "no program found")
          + f" (map {map_path})")
    print(f"{'KiB':<40}" + "".join(f"{c:>10}" for c in COLUMNS) + f"{'total':>10}")
    counted = 0
    for part in PARTS:
        details = {k[1]: v for k, v in sizes.items() if k[0] == part}
        if not details:
            continue
        summed = defaultdict(int)
        for values in details.values():
            for column, value in values.items():
                summed[column] += value
        counted += row(part, summed, 2)
        if part in ("libstdc++", "ours"):
            for detail, values in sorted(details.items(), key=lambda kv: -sum(kv[1].values())):
                row(detail, values, 4)
    if file_size is not None:
        print(f"  {'headers, padding':<38}{'':40}{(file_size - counted) / 1024:10.1f}")
        print(f"  {'the file':<38}{'':40}{file_size / 1024:10.1f}")
    if members:
        ranked = sorted(members.items(), key=lambda kv: -kv[1])
        print("libstdc++ members, largest first (KiB): "
              + ", ".join(f"{m} {b / 1024:.1f}" for m, b in ranked))
    if why:
        print("Why each member of the C++ library and libgcc came in (member <- file (symbol)):")
        for reason in reasons(lines):
            print("  " + reason)
sys.exit(status)
PY
