import pavix.messages as messages
from pavix.messages import gettext_plural, message_format, plural_rules


def test_package_re_exports_the_public_names_of_its_modules():
    sources = {
        name: module
        for module in (gettext_plural, message_format, plural_rules)
        for name in module.__all__
    }
    assert sorted(messages.__all__) == sorted(sources)
    assert len(messages.__all__) == 22
    assert messages.__all__[0] == "CLDR_VERSION"
    for name in messages.__all__:
        assert getattr(messages, name) is getattr(sources[name], name)
    assert messages.plural_category("pl", 5) == "many"
    pattern = "{n, plural, one {# file} other {# files}}"
    assert messages.format_message(pattern, {"n": 2}, locale="en") == "2 files"
