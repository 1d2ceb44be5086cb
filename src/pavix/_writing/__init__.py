"""What the writing side shares below its public modules: the argument checks of the write
and regeneration functions, the unchecked writers they call, and what a document's ``export``
and ``regen`` dispatchers do.

The document model reaches the writers through ``document_outputs`` alone, imported when a
dispatcher method is first called, so loading the model loads no writer.
"""
