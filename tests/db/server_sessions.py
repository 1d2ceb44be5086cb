"""The server's sessions of one application as `pg_stat_activity` shows them. A server process
leaves a moment after its client closes the connection and nothing but the view tells of it,
so a wait for it asks again until the count is the one expected or a hang detector's time is up.
Run by the tests and by the child programs they start (which find this folder on their path)."""

import time

import psycopg

SESSIONS = (
    "SELECT count(*) FROM pg_stat_activity"
    " WHERE datname = current_database() AND application_name = %s"
)


def sessions_now(dsn, application):
    with psycopg.connect(dsn, autocommit=True) as observer:
        return observer.execute(SESSIONS, (application,)).fetchone()[0]


def sessions_once_settled(dsn, application, expected, hang):
    """The count of ``application``'s sessions once it is ``expected``, or when ``hang``
    seconds have passed without it."""
    deadline = time.monotonic() + hang
    with psycopg.connect(dsn, autocommit=True) as observer:
        while True:
            (count,) = observer.execute(SESSIONS, (application,)).fetchone()
            if count == expected or time.monotonic() > deadline:
                return count
            time.sleep(0.02)
