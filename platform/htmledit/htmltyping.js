// Words as the user types them, for correction as he goes: every word ended by a blank, a
// punctuation mark or Enter is reported to the program, which may have it replaced. A replacement
// is one undo step and leaves the caret where the user types; it is not made once the word was
// changed or the caret went back into it. Undoing it keeps the word as typed, and that word is not
// reported again in this document.
(function () {
    'use strict';

    let reporter = null;         // function (id, word, line), while words are reported
    let nextId = 1;
    const typed = new Map();     // id -> {range, word}: the latest words reported
    const kept = new Set();      // words whose correction the user took back
    let lastCorrection = null;   // {word, distance} until the next edit
    let correcting = false;

    const wordChar = /[\p{L}\p{M}\p{N}'\u2019-]/u;
    const edgeChar = /['\u2019-]/;
    const endChar = /^[\s\u00a0.,;:!?)\]}"\u201d]$/u;
    const lineBreakTags = new Set(['BR', 'IMG', 'HR']);

    function isBlock(element) {
        const display = getComputedStyle(element).display;
        return !(display.startsWith('inline') || display === 'contents' || display === 'ruby');
    }

    function keepsBreaks(node) {
        const element = node.parentElement;
        return !!element && getComputedStyle(element).whiteSpace.startsWith('pre');
    }

    // The text of the line up to (node, offset): back to a line break, a picture or the start of
    // the block, at most a few hundred characters.
    function lineBefore(node, offset) {
        let text = node.data.slice(0, offset);
        if (!keepsBreaks(node))
            text = text.replace(/[\n\r\t]/g, ' ');
        let n = node;
        while (text.length < 400 && !text.includes('\n')) {
            let previous = n.previousSibling;
            if (!previous) {
                n = n.parentNode;
                if (!n || n === document.body || n.nodeType !== Node.ELEMENT_NODE || isBlock(n))
                    break;
                continue;
            }
            while (previous.nodeType === Node.ELEMENT_NODE && previous.lastChild &&
                !lineBreakTags.has(previous.tagName) && !isBlock(previous))
                previous = previous.lastChild;
            n = previous;
            if (n.nodeType === Node.TEXT_NODE)
                text = (keepsBreaks(n) ? n.data : n.data.replace(/[\n\r\t]/g, ' ')) + text;
            else if (n.nodeType === Node.ELEMENT_NODE && (lineBreakTags.has(n.tagName) || isBlock(n)))
                break;
        }
        return text.slice(text.lastIndexOf('\n') + 1).replace(/\u00a0/g, ' ');
    }

    // The word that ends at the caret, within one text node.
    function wordAtCaret() {
        const sel = getSelection();
        if (!sel || sel.rangeCount === 0 || !sel.isCollapsed)
            return null;
        let node = sel.anchorNode;
        let offset = sel.anchorOffset;
        if (node.nodeType !== Node.TEXT_NODE) {
            node = node.childNodes[offset - 1];
            if (!node || node.nodeType !== Node.TEXT_NODE)
                return null;
            offset = node.data.length;
        }
        const data = node.data;
        let start = offset;
        while (start > 0 && wordChar.test(data[start - 1]))
            --start;
        let end = offset;
        while (start < end && edgeChar.test(data[start]))
            ++start;
        while (end > start && edgeChar.test(data[end - 1]))
            --end;
        if (end <= start)
            return null;
        const range = document.createRange();
        range.setStart(node, start);
        range.setEnd(node, end);
        return { range: range, word: data.slice(start, end), line: lineBefore(node, end) };
    }

    // Called before the key that ends a word takes effect.
    function wordEnds() {
        if (!reporter || correcting || document.designMode !== 'on')
            return;
        const found = wordAtCaret();
        if (!found || kept.has(found.word))
            return;
        const id = nextId++;
        typed.set(id, found);
        if (typed.size > 32)
            typed.delete(typed.keys().next().value);
        reporter(id, found.word, found.line);
    }

    function correct(id, word, replacement) {
        const entry = typed.get(id);
        typed.delete(id);
        if (!entry || document.designMode !== 'on' || kept.has(word) || entry.range.toString() !== word)
            return false;
        const sel = getSelection();
        const caret = sel.rangeCount ? sel.getRangeAt(0).cloneRange() : null;
        // The user went back into the word: he is changing it himself.
        if (caret && caret.collapsed && entry.range.comparePoint(caret.startContainer, caret.startOffset) === 0)
            return false;
        // Where the user types, counted from the word's end when it is in the word's text node.
        const end = entry.range.endContainer;
        const distance = caret && caret.collapsed && caret.startContainer === end &&
            caret.startOffset >= entry.range.endOffset ? caret.startOffset - entry.range.endOffset : -1;
        correcting = true;
        try {
            sel.removeAllRanges();
            sel.addRange(entry.range);
            document.execCommand('insertText', false, replacement);
        } finally {
            correcting = false;
        }
        if (!placeCaret(distance) && caret) {
            sel.removeAllRanges();
            sel.addRange(caret);
        }
        lastCorrection = { word: word, distance: distance };
        return true;
    }

    // Puts the caret `distance` characters behind the end of the selection's text.
    function placeCaret(distance) {
        const sel = getSelection();
        if (distance < 0 || !sel.rangeCount)
            return false;
        const r = sel.getRangeAt(0);
        if (r.endContainer.nodeType !== Node.TEXT_NODE || r.endOffset + distance > r.endContainer.length)
            return false;
        sel.collapse(r.endContainer, r.endOffset + distance);
        return true;
    }

    document.addEventListener('beforeinput', function (event) {
        if (event.isComposing)
            return;
        if ((event.inputType === 'insertText' && event.data && endChar.test(event.data)) ||
            event.inputType === 'insertParagraph' || event.inputType === 'insertLineBreak')
            wordEnds();
    }, true);

    // Undoing a correction brings the word back as typed, with the caret where it was.
    document.addEventListener('input', function (event) {
        if (correcting)
            return;
        if (event.inputType === 'historyUndo' && lastCorrection) {
            kept.add(lastCorrection.word);
            placeCaret(lastCorrection.distance);
        }
        lastCorrection = null;
    }, true);

    window.nuvixTyping = {
        // `report` receives (id, word, line) for each word typed; null stops the reports.
        setReporter: function (report) { reporter = report; },
        wordEnds: wordEnds,
        correct: correct
    };
})();
