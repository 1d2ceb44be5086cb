"""The XLSX reader (``pavix.parsers.xlsx.extraction``)."""
