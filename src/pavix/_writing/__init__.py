"""What the writing side shares below its public modules: the argument checks of the write
and regeneration functions, and what a document's ``export`` and ``regen`` dispatchers do.
The writing bodies live with their formats, in ``pavix._formats``.

The document model reaches the writers through ``document_outputs`` alone, imported when a
dispatcher method is first called, so loading the model loads no writer.
"""
