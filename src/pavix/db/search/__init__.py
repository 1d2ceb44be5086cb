"""The match search of a memory: one query or a batch, in three tiers (in-context exact,
exact, trigram fuzzy), ranked exact matches first.

Stored match keys and query keys are made by one rule, so identical sources meet
(``matching``). An input's results are those it gets matched alone, however many inputs a batch
runs in step on one connection (``search_stages``) and however a fuzzy page is read
(``fuzzy_reads``): each page holds the same rows in the same order. A batch reads the caller's
iterable on the caller's thread, each input checked as it is read (``batch_inputs``).
``matching_search`` says how.
"""
