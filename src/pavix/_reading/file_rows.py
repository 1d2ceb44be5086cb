"""The flat rows of a file's units: the one body of ``to_dict`` behind ``pavix.stream``,
``pavix.parse`` and their asynchronous twins, each of which has checked the arguments'
types already. Kept below those modules, so that none of them imports another for it."""

__all__ = ["file_rows"]


def file_rows(filepath, source_language, target_language, domain, *, fields, strings, **options):
    """A lazy iterator of the flat rows of the file's units; the fields and the string mode
    are checked at the call, the file is opened at the first row."""
    # The row projection loads the import pipeline: it is imported by the first call, so
    # that importing a public module loads neither.
    from pavix.data.dict_projection import iter_file_rows, normalize_fields, normalize_string_mode

    selected = normalize_fields(fields)
    mode = normalize_string_mode(strings)
    return iter_file_rows(
        filepath, source_language, target_language, domain, selected, mode, **options
    )
