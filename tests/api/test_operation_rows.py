"""The public functions made from the operation rows agree with what they call: a forwarder
takes the parameters of its importer, a write function those of its exporter, and the
awaitable twin those of the blocking form."""

import importlib
import inspect

import pytest

import pavix.parse
import pavix.parse.async_
import pavix.parse.write
import pavix.parse.write.async_
import pavix.stream
import pavix.stream.async_
from pavix import exporters


def _shape(function):
    """Names, kinds and defaults: what a caller of ``function`` relies on."""
    return [
        (parameter.name, parameter.kind, parameter.default)
        for parameter in inspect.signature(function).parameters.values()
    ]


def _forwarders():
    found = []
    for module in (pavix.parse, pavix.parse.async_, pavix.stream, pavix.stream.async_):
        for name in module.__all__:
            forwards_to = getattr(getattr(module, name), "__forwards_to__", None)
            if forwards_to is not None and forwards_to[0] == "pavix.importers":
                found.append(pytest.param(module, name, id=f"{module.__name__}.{name}"))
    return found


@pytest.mark.parametrize(("module", "name"), _forwarders())
def test_a_reading_forwarder_takes_the_parameters_of_its_importer(module, name):
    forwarder = getattr(module, name)
    target_module, target_name, _rows = forwarder.__forwards_to__
    target = getattr(importlib.import_module(target_module), target_name)
    assert _shape(forwarder) == _shape(target)


WRITERS = sorted(pavix.parse.write.async_.__all__)


@pytest.mark.parametrize("name", WRITERS)
def test_a_write_function_and_its_awaitable_twin_take_the_exporters_parameters(name):
    blocking = getattr(pavix.parse.write, name)
    awaitable = getattr(pavix.parse.write.async_, name)
    exporter_name = "export_json_i18n" if name == "json" else f"export_{name}"
    exporter = getattr(exporters, exporter_name)
    exporter_async = getattr(exporters, exporter_name + "_async")
    assert _shape(blocking) == _shape(awaitable) == _shape(exporter) == _shape(exporter_async)
    assert inspect.iscoroutinefunction(awaitable)
    assert not inspect.iscoroutinefunction(blocking)


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: pavix.parse.write.po(), "missing 2 required positional arguments"),
        (lambda: pavix.parse.write.async_.tmx(None, "x", True), "takes 2 positional arguments"),
        (lambda: pavix.parse.write.csv(None, "x", header="no"), "unexpected keyword argument"),
    ],
)
def test_a_call_that_does_not_fit_fails_as_a_written_function_does(call, message):
    with pytest.raises(TypeError, match=message):
        call()
