"""Reading a reader's attribute while another thread reads batches from it."""

import threading


def attribute_read_errors_during_batches(reader, attribute):
    """The messages of the RuntimeErrors raised by reading ``attribute`` over and over while a
    worker thread reads every batch of ``reader``."""
    done = threading.Event()
    errors = []

    def read():
        try:
            while reader.read_batch(16384):
                pass
        finally:
            done.set()

    worker = threading.Thread(target=read)
    worker.start()
    while not done.is_set():
        try:
            getattr(reader, attribute)
        except RuntimeError as error:
            errors.append(str(error))
    worker.join()
    return errors
