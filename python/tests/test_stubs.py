"""The type stubs name what the extension holds, so that editors complete the real names."""

import ast
import pathlib

import latticemodel
from latticemodel import _latticemodel

STUBS = pathlib.Path(latticemodel.__file__).with_name("_latticemodel.pyi")


def stub_names():
    tree = ast.parse(STUBS.read_text())
    functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name: {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
               for node in tree.body if isinstance(node, ast.ClassDef)}
    return functions, classes


def public(names):
    return {name for name in names if not name.startswith("_")}


def test_every_public_name_of_the_extension_has_a_stub():
    functions, classes = stub_names()
    assert public(dir(_latticemodel)) <= functions | set(classes)
    for name, members in classes.items():
        own = public(vars(getattr(_latticemodel, name)))
        assert own == members - {"__init__"}, name
