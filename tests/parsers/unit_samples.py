"""Units and sources shared by the tests of the extraction frame."""

from pavix.data.structure import CodePart, Data, Tags, TargetData, TargetTags, TextPart
from pavix.data.tag_types import TieData, TieType


def bold_parts(before, inner, after):
    """Parts and tag map of `before<b>inner</b>after`, the codes held apart from the text."""
    parts = [TextPart(before), CodePart("1"), TextPart(inner), CodePart("2"), TextPart(after)]
    tag_map = {
        "1": TieData("1", TieType.B_OPEN, pair_id="p1", original_text="<b>"),
        "2": TieData("2", TieType.B_CLOSE, pair_id="p1", original_text="</b>"),
    }
    return parts, tag_map


def broken_parts():
    """A part list that refers to a code the tag map does not hold."""
    return [TextPart("x"), CodePart("9")], {}


def sample_units():
    """Units of the shapes readers hand out, each built afresh."""
    source_parts, source_map = bold_parts("Click ", "here", " & go")
    target_parts, target_map = bold_parts("Klick ", "hier", " <los>")
    de_parts, de_map = bold_parts("Klick ", "hier", "")
    return {
        "plain": Data("Fish & <chips>", target="Fisch & <Pommes>"),
        "printf": Data("Hello %s, you have %d <new> items", target="Hallo %s"),
        "tagged": Data(
            "Click here & go",
            target="Klick hier <los>",
            tags=Tags(source_map, target_map, source_parts, target_parts),
        ),
        "empty tags": Data("a < b & c", target="x > y", tags=Tags()),
        "target tags only": Data(
            "Click here %s",
            targets={
                "de": TargetData("Klick hier", tags=TargetTags(de_map, de_parts)),
                "fr": TargetData("Cliquez <ici>"),
            },
        ),
        "target text none": Data(
            "Source", targets={"de": TargetData(None, tags=TargetTags(de_map, de_parts))}
        ),
        "flags": Data("%s and {0}", extensions={"flags": "python-format"}),
        "empty flags": Data("%s and {0}", extensions={"flags": ""}),
    }


class ClosableSource:
    """An iterator over pairs that records what was asked of it."""

    def __init__(self, pairs, fail_at=None):
        self.pairs = list(pairs)
        self.fail_at = fail_at
        self.taken = 0
        self.closed = 0
        self.iterated = 0

    def __iter__(self):
        self.iterated += 1
        return self

    def __next__(self):
        if self.fail_at is not None and self.taken == self.fail_at:
            raise LookupError(f"failed at {self.taken}")
        if self.taken >= len(self.pairs):
            raise StopIteration
        self.taken += 1
        return self.pairs[self.taken - 1]

    def close(self):
        self.closed += 1
