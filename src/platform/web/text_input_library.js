// The page's own text input over the game's name field (the C++ side is
// platform/web/PageTextInput). A phone opens its keyboard only for a real editable element,
// and only for a focus that the person's own tap makes, so the element lies over the field
// before the tap: transparent (the game draws the field, its text and its caret), in the
// same place, size and font. What the keyboard, its input methods and autocorrect write into
// it becomes the field's text; Enter or leaving it ends the editing, as on the desktop.
// Its key presses stop at the element: SDL listens on the window and would take the typed
// characters and Backspace for itself (and cancel them).
mergeInto(LibraryManager.library, {
  $catarenaText__deps: ['catarena_text_input_on_focus', 'catarena_text_input_on_change'],
  $catarenaText: {
    el: null,
    quiet: 0,          // > 0 while the game itself focuses or blurs the element
    composing: false,
    composed: '',      // what the input method composes now
    before: '',        // the value when the composition started
    fontFamily: 'sans-serif',

    element: function () {
      if (catarenaText.el) return catarenaText.el;
      var el = document.createElement('input');
      el.type = 'text';
      el.id = 'catarena-text';
      el.autocomplete = 'off';
      el.setAttribute('autocapitalize', 'words');
      el.setAttribute('enterkeyhint', 'done');
      el.setAttribute('dir', 'auto');
      // A desktop's spelling marks would underline the game's text; a phone keeps its
      // keyboard's suggestions and autocorrect.
      if (window.matchMedia && matchMedia('(pointer: fine)').matches) el.spellcheck = false;
      var s = el.style;
      s.position = 'fixed';
      s.zIndex = '1';
      s.margin = '0';
      s.border = '0';
      s.outline = 'none';
      s.boxSizing = 'border-box';
      s.background = 'transparent';
      s.color = 'transparent';
      s.webkitTextFillColor = 'transparent';
      s.caretColor = 'transparent';
      s.fontWeight = 'bold';
      s.fontFamily = catarenaText.fontFamily;
      s.userSelect = 'text';
      s.webkitUserSelect = 'text';
      s.touchAction = 'manipulation';
      s.appearance = 'none';
      s.display = 'none';
      el.addEventListener('focus', function () {
        if (catarenaText.quiet) return;
        catarenaText.caretToEnd();
        _catarena_text_input_on_focus(1);
      });
      el.addEventListener('blur', function () {
        if (catarenaText.quiet) return;
        // What the element holds now is the field's text (the browser commits a composition
        // as it leaves), then the editing ends.
        catarenaText.composing = false;
        catarenaText.send(el.value, '');
        _catarena_text_input_on_focus(0);
      });
      el.addEventListener('compositionstart', function (e) {
        catarenaText.composing = true;
        catarenaText.before = el.value;
        catarenaText.composed = e.data || '';
      });
      el.addEventListener('compositionupdate', function (e) { catarenaText.composed = e.data || ''; });
      el.addEventListener('compositionend', function () {
        catarenaText.composing = false;
        if (!catarenaText.quiet) catarenaText.send(el.value, '');
      });
      el.addEventListener('input', function (e) {
        if (catarenaText.quiet) return;
        if (catarenaText.composing || e.isComposing) catarenaText.sendComposing();
        else catarenaText.send(el.value, '');
      });
      var stop = function (e) {
        e.stopPropagation();
        if (e.type === 'keydown' && (e.key === 'Enter' || e.key === 'Escape') && !e.isComposing) {
          e.preventDefault();
          el.blur();
        }
      };
      el.addEventListener('keydown', stop);
      el.addEventListener('keypress', stop);
      // Key releases go on to SDL: one for a key held before the tap (an arrow steering)
      // lets it go there; SDL drops a release of a key it never saw pressed.
      document.body.appendChild(el);
      catarenaText.el = el;
      return el;
    },

    // While composing, the value holds the composition where the caret was; the field shows
    // the rest as its text and the composition after it, underlined.
    sendComposing: function () {
      var value = catarenaText.el.value, data = catarenaText.composed, before = catarenaText.before;
      var at = 0;
      while (at < before.length && at < value.length && before[at] === value[at]) at++;
      at = Math.min(at, value.length - data.length);
      if (at < 0 || value.substr(at, data.length) !== data) at = value.lastIndexOf(data);
      if (!data || at < 0) return catarenaText.send(value, '');
      catarenaText.send(value.slice(0, at) + value.slice(at + data.length), data);
    },

    send: function (value, composition) {
      var top = stackSave();
      try {
        _catarena_text_input_on_change(allocateUTF8OnStack(value), allocateUTF8OnStack(composition));
      } finally {
        stackRestore(top);
      }
    },

    caretToEnd: function () {
      var el = catarenaText.el;
      var end = function () {
        if (document.activeElement === el && !catarenaText.composing) el.setSelectionRange(el.value.length, el.value.length);
      };
      end();
      setTimeout(end, 0); // after the tap's own caret placement
    },

    // The game's own focus change: no call back into it.
    quietly: function (f) {
      catarenaText.quiet++;
      try { f(); } finally { catarenaText.quiet--; }
    },
  },

  // The field's face, from the page's file system (the game draws with the same file).
  catarena_text_input_font__deps: ['$catarenaText'],
  catarena_text_input_font: function (path) {
    try {
      var face = new FontFace('catarena-field', FS.readFile(UTF8ToString(path)), { weight: 'bold' });
      document.fonts.add(face);
      face.load().catch(function () {});
      catarenaText.fontFamily = "'catarena-field', sans-serif";
      if (catarenaText.el) catarenaText.el.style.fontFamily = catarenaText.fontFamily;
    } catch (e) {
      // The element keeps the browser's face: its text is never seen.
    }
  },

  // Shows the element over a rectangle given in CSS pixels from the canvas's top left.
  catarena_text_input_place__deps: ['$catarenaText'],
  catarena_text_input_place: function (x, y, width, height, fontPx, padPx) {
    var el = catarenaText.element();
    var r = Module.canvas.getBoundingClientRect();
    var s = el.style;
    s.left = (r.left + x) + 'px';
    s.top = (r.top + y) + 'px';
    s.width = width + 'px';
    s.height = height + 'px';
    s.fontSize = fontPx + 'px';
    s.padding = '0 ' + padPx + 'px';
    s.borderRadius = (height * 0.3) + 'px';
    s.display = '';
  },

  catarena_text_input_hide__deps: ['$catarenaText'],
  catarena_text_input_hide: function () {
    var el = catarenaText.el;
    if (!el) return;
    catarenaText.quietly(function () { el.blur(); });
    el.style.display = 'none';
  },

  catarena_text_input_set_label__deps: ['$catarenaText'],
  catarena_text_input_set_label: function (text) {
    catarenaText.element().setAttribute('aria-label', UTF8ToString(text));
  },

  // The field's text, unless an input method is composing in the element.
  catarena_text_input_set_value__deps: ['$catarenaText'],
  catarena_text_input_set_value: function (text) {
    var el = catarenaText.element(), value = UTF8ToString(text);
    if (catarenaText.composing || el.value === value) return;
    catarenaText.quietly(function () { el.value = value; });
    catarenaText.caretToEnd();
  },

  catarena_text_input_focus__deps: ['$catarenaText'],
  catarena_text_input_focus: function () {
    var el = catarenaText.element();
    catarenaText.quietly(function () { el.focus({ preventScroll: true }); });
    catarenaText.caretToEnd();
    return document.activeElement === el ? 1 : 0;
  },

  catarena_text_input_blur__deps: ['$catarenaText'],
  catarena_text_input_blur: function () {
    var el = catarenaText.el;
    if (!el) return;
    catarenaText.quietly(function () { el.blur(); });
    catarenaText.composing = false;
  },

  // Writes what the element holds (a composition included) into `out`; 1 while it has the focus.
  catarena_text_input_read__deps: ['$catarenaText'],
  catarena_text_input_read: function (out, size) {
    var el = catarenaText.el;
    stringToUTF8(el ? el.value : '', out, size);
    return el && document.activeElement === el ? 1 : 0;
  },
});
