"""The load of a document into the memory, from its locale checks to its last batch's merge.

Each unit is stored once, whatever clients do at once, and every load succeeds: loads of one
source locale take their turns under the locale's advisory lock, which readers never take, so
loads never block readers and never deadlock with each other; a handle's queued loads wait
holding no pooled connection (``load_turn``); a load the server rolls back in a conflict runs
again when its document can be read again. A locale's partition is made on its first load
(``partitions``). The caller's streamed document is read on the caller's thread
(``handed_items``), its batches made natively on a worker of the load's own while the server
takes the one before (``_batches_ahead``). ``loading`` says how.
"""
