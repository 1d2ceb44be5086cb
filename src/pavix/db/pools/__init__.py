"""The pools of a memory's connections, and the borrowing of one for a call.

A handle owns a writer's pool and a reader's (the same pool when no reader server is named,
``pool_pair``) from connect until close. A pool whose server cannot be reached fails a borrow
at once with the server's reason, never retrying in the background nor logging; a connection
found broken as it is lent is replaced without a pause (``memory_pool``). Each connection is
checked as it is lent by one statement that reads the stored schema version, so a call on a
database that holds no memory, or a newer one, is refused before its first statement. Every
fault the server reports in a call becomes one pavix error with the server's words, the
driver's error chained (``borrowing``).
"""
