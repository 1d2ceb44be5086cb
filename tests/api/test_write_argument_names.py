"""Every write and regeneration function names the call and the argument it refuses: the name
is the public path the caller used (``parse.write.po``, ``parse.write.regen.json``), so a
path that names another call, or a copied row that names the wrong one, is found."""

import asyncio
import inspect
import os

import pytest

import pavix.parse.write as write
import pavix.parse.write.async_
import pavix.parse.write.regen
from pavix import _operations
from pavix.data.structure import BaseStructure

_MODULES = (write, pavix.parse.write.async_, pavix.parse.write.regen)
# Values a checked argument never takes: no type that any of them accepts.
_REFUSED = object()


def _functions():
    for module in _MODULES:
        for name in module.__all__:
            function = getattr(module, name)
            if not inspect.ismodule(function):  # the twins are coroutine-function objects
                yield function


def _passed_unchecked(annotation):
    """Paths, sources and ``Any`` are handed on as given: no value of them is refused here."""
    text = annotation if isinstance(annotation, str) else repr(annotation)
    return annotation is inspect.Parameter.empty or "Any" in text or "PathLike" in text


def _cases():
    for function in _functions():
        signature = inspect.signature(function)
        for parameter in signature.parameters.values():
            if not _passed_unchecked(parameter.annotation):
                yield pytest.param(
                    function,
                    parameter.name,
                    id=f"{function.__module__}.{function.__name__}:{parameter.name}",
                )


def _valid(parameter, tmp_path):
    if parameter.default is not inspect.Parameter.empty:
        return parameter.default
    if parameter.name == "document":
        return BaseStructure("en", "de", {})
    if parameter.name == "documents":
        return {}
    if parameter.name == "target_locale":
        return "de"
    return os.fspath(tmp_path / parameter.name)


def _call_name(function):
    return f"{function.__module__.removeprefix('pavix.')}.{function.__name__}"


def test_the_table_holds_every_function_of_the_three_modules():
    covered = {case.values[0] for case in _cases()}
    assert covered == set(_functions())
    # Each operation, in both its forms, under each of its names.
    exporters = {row["exporter"] for row in _operations.WRITERS}
    assert len({function.__wrapped__ for function in covered}) == 2 * len(exporters) + 2 * len(
        _operations.REGENERATORS
    )


@pytest.mark.parametrize(("function", "argument"), list(_cases()))
def test_a_refused_argument_is_named_with_the_call_it_was_given_to(tmp_path, function, argument):
    parameters = inspect.signature(function).parameters.values()
    positional, keywords = [], {}
    for parameter in parameters:
        value = _REFUSED if parameter.name == argument else _valid(parameter, tmp_path)
        if parameter.kind is inspect.Parameter.KEYWORD_ONLY:
            keywords[parameter.name] = value
        else:
            positional.append(value)
    with pytest.raises(TypeError) as raised:
        result = function(*positional, **keywords)
        if inspect.isawaitable(result):
            asyncio.run(result)
    separator = " " if argument == "document" else ":"
    assert str(raised.value).startswith(
        f"{_call_name(function)}(): argument '{argument}'{separator}"
    )
    assert list(tmp_path.iterdir()) == []
