"""A least-recently-used cache that never keeps a long caller text as a key."""

import functools


def bounded_lru_cache(maxsize, longest_key):
    """Caches calls whose first argument is a `str` of at most `longest_key` characters.

    Longer texts (and other values, which the function refuses) are passed through uncached,
    so `maxsize` entries can never pin more than `maxsize * longest_key` characters of keys.
    """

    def decorate(function):
        cached = functools.lru_cache(maxsize=maxsize)(function)

        @functools.wraps(function)
        def call(key, *rest):
            if type(key) is str and len(key) <= longest_key:
                return cached(key, *rest)
            return function(key, *rest)

        call.cache_info = cached.cache_info
        call.cache_clear = cached.cache_clear
        return call

    return decorate
