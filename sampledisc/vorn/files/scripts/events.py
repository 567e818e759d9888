"""Game events. The program raises each by name; a script that cares installs a handler."""

__all__ = ['call_handler', 'on_debug_pad_down']

_handlers = {}


def set_handlers(**handlers):
    """Replaces every handler, as in set_handlers(on_miss=give_hint)."""
    _handlers.clear()
    _handlers.update(handlers)


def call_handler(event, *args):
    handler = _handlers.get(event)
    if handler:
        handler(*args)


def on_debug_pad_down(button):
    call_handler('on_debug_pad_down', button)
