"""Lists the end-to-end test cases, one "module.Class.method lane" a line, from the test
files' syntax alone: the build lists them without importing the driver's libraries. A class
runs on the display servers its LANES names ("x11", "wayland"; X11 alone by default), each
case once on each, from the same code."""

import ast
import pathlib
import sys


def lanes_of(node):
    for item in node.body:
        if (isinstance(item, ast.Assign) and len(item.targets) == 1
                and isinstance(item.targets[0], ast.Name) and item.targets[0].id == "LANES"):
            return ast.literal_eval(item.value)
    return ("x11",)


folder = pathlib.Path(sys.argv[1])
for path in sorted(folder.glob("test_*.py")):
    for node in ast.parse(path.read_text(), str(path)).body:
        if isinstance(node, ast.ClassDef):
            for lane in lanes_of(node):
                for item in node.body:
                    if isinstance(item, ast.FunctionDef) and item.name.startswith("test_"):
                        print(f"{path.stem}.{node.name}.{item.name} {lane}")
