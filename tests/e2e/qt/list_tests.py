"""Lists the end-to-end test cases, one "module.Class.method" a line, from the test files'
syntax alone: the build lists them without importing the driver's libraries."""

import ast
import pathlib
import sys

folder = pathlib.Path(sys.argv[1])
for path in sorted(folder.glob("test_*.py")):
    for node in ast.parse(path.read_text(), str(path)).body:
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and item.name.startswith("test_"):
                    print(f"{path.stem}.{node.name}.{item.name}")
