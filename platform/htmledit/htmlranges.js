// Text ranges over the body, for find, replace, spelling and the thesaurus. The program holds
// ranges by number; each is a live DOM range, so it follows the edits made meanwhile.
//
// Searching works on one string made of the body's visible text ("the flat text"): runs of
// white space count once, as they are shown; every line break, picture and block or cell
// boundary is one "\n", so words never join across paragraphs; style and script text is left
// out. Each character of it knows the text node and offset it came from.
(function () {
    'use strict';

    const ranges = new Map();
    let nextId = 1;
    let generation = 0;
    let observer = null;

    const WHOLE_WORD = 2;
    const MATCH_CASE = 4;

    const skipTags = new Set(['STYLE', 'SCRIPT', 'NOSCRIPT', 'TEMPLATE', 'TITLE', 'HEAD']);
    const breakTags = new Set(['BR', 'IMG', 'HR', 'INPUT', 'TEXTAREA', 'SELECT', 'IFRAME', 'OBJECT', 'EMBED',
        'VIDEO', 'AUDIO', 'CANVAS', 'SVG']);
    const wordChar = /[\p{L}\p{N}_]/u;

    // ---- case: one code point to one code point, the program's own mapping --------------------

    let upperTable = null;
    function upperOf(cp) {
        if (upperTable === null) {
            upperTable = new Map();
            const pairs = window.nuvixUpperPairs || [];
            for (let i = 0; i + 1 < pairs.length; i += 2)
                upperTable.set(pairs[i], pairs[i + 1]);
        }
        const u = upperTable.get(cp);
        return u === undefined ? cp : u;
    }

    function upper(text) {
        let out = '';
        for (let i = 0; i < text.length; ++i) {
            const c = text.charCodeAt(i);
            if (c < 0x80) {
                out += c >= 0x61 && c <= 0x7a ? String.fromCharCode(c - 32) : text[i];
                continue;
            }
            if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
                const d = text.charCodeAt(i + 1);
                if (d >= 0xdc00 && d <= 0xdfff) {
                    out += String.fromCodePoint(upperOf(((c - 0xd800) << 10) + (d - 0xdc00) + 0x10000));
                    ++i;
                    continue;
                }
            }
            out += String.fromCharCode(upperOf(c));
        }
        return out;
    }

    // ---- the flat text ----------------------------------------------------------------------------

    function body() { return document.body; }

    function isBlock(style) {
        const d = style.display;
        return !(d === 'inline' || d === 'inline-block' || d === 'contents' || d === 'inline-flex' ||
            d === 'inline-grid' || d === 'inline-table' || d === 'ruby');
    }

    function indexInParent(node) {
        let i = 0;
        for (let n = node.previousSibling; n; n = n.previousSibling)
            ++i;
        return i;
    }

    function buildFlat() {
        const chars = [];
        const mapNode = [];   // text node of each character; null for a break
        const mapOffset = [];
        const atoms = [];     // in document order: {node, start} for text, {container, offset, start} for breaks
        const textInfo = new Map();  // text node -> {start, offsets}
        let lineStart = true;
        let lastSpace = false;

        function lineBreak(container, offset) {
            atoms.push({ node: null, container: container, offset: offset, start: chars.length });
            chars.push('\n');
            mapNode.push(null);
            mapOffset.push(0);
            lineStart = true;
            lastSpace = false;
        }

        function text(node, keepSpace) {
            const info = { start: chars.length, offsets: [] };
            textInfo.set(node, info);
            atoms.push({ node: node, start: chars.length });
            const data = node.data;
            for (let i = 0; i < data.length; ++i) {
                let c = data[i];
                if (keepSpace) {
                    if (c === '\r' && data[i + 1] === '\n')
                        continue;
                    if (c === '\r')
                        c = '\n';
                    else if (c === '\t' || c === '\u00a0')
                        c = ' ';
                    lineStart = c === '\n';
                    lastSpace = false;
                } else if (c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f') {
                    if (lineStart || lastSpace)
                        continue;
                    c = ' ';
                    lastSpace = true;
                } else {
                    if (c === '\u00a0')
                        c = ' ';
                    lineStart = false;
                    lastSpace = false;
                }
                chars.push(c);
                mapNode.push(node);
                mapOffset.push(i);
                info.offsets.push(i);
            }
        }

        function visit(node, keepSpace) {
            if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) {
                text(node, keepSpace);
                return;
            }
            if (node.nodeType !== Node.ELEMENT_NODE || skipTags.has(node.tagName))
                return;
            const style = getComputedStyle(node);
            if (style.display === 'none')
                return;
            if (breakTags.has(node.tagName.toUpperCase())) {
                lineBreak(node.parentNode, indexInParent(node));
                return;
            }
            const block = node !== body() && isBlock(style);
            const keep = style.whiteSpace.startsWith('pre') || style.whiteSpace === 'break-spaces';
            if (block)
                lineBreak(node, 0);
            for (let child = node.firstChild; child; child = child.nextSibling)
                visit(child, keep);
            if (block)
                lineBreak(node, node.childNodes.length);
        }

        const b = body();
        if (b)
            visit(b, false);
        return { text: chars.join(''), mapNode: mapNode, mapOffset: mapOffset, atoms: atoms, textInfo: textInfo };
    }

    // The flat offset of a DOM boundary point: the characters that stand before it.
    function flatOf(flat, container, offset) {
        const info = flat.textInfo.get(container);
        if (info) {
            let lo = 0, hi = info.offsets.length;
            while (lo < hi) {
                const mid = (lo + hi) >> 1;
                if (info.offsets[mid] < offset)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return info.start + lo;
        }
        const point = document.createRange();
        point.setStart(container, offset);
        for (const atom of flat.atoms) {
            const n = atom.node || atom.container;
            const o = atom.node ? 0 : atom.offset;
            let where;
            try { where = point.comparePoint(n, o); } catch (e) { continue; }
            if (where >= 0)
                return atom.start;
        }
        return flat.text.length;
    }

    // The DOM point where the flat character `index` begins.
    function startPoint(flat, index) {
        if (index >= flat.text.length) {
            const b = body();
            return [b, b.childNodes.length];
        }
        const node = flat.mapNode[index];
        if (node)
            return [node, flat.mapOffset[index]];
        for (const atom of flat.atoms)
            if (!atom.node && atom.start === index)
                return [atom.container, atom.offset];
        return [body(), 0];
    }

    // The DOM point just behind the flat character `index - 1`.
    function endPoint(flat, index) {
        if (index > 0 && index <= flat.text.length && flat.mapNode[index - 1])
            return [flat.mapNode[index - 1], flat.mapOffset[index - 1] + 1];
        return startPoint(flat, index);
    }

    // ---- ranges -----------------------------------------------------------------------------------

    function bodyRange() {
        const r = document.createRange();
        const b = body();
        if (b)
            r.selectNodeContents(b);
        return r;
    }

    // A range made from the body follows the body as a whole until it is moved.
    function dom(entry) {
        return entry.wholeBody ? bodyRange() : entry.range;
    }

    function get(id) {
        const entry = ranges.get(id);
        if (!entry)
            throw new Error('no such text range: ' + id);
        return entry;
    }

    function settle(entry) {
        if (entry.wholeBody) {
            entry.range = bodyRange();
            entry.wholeBody = false;
        }
        return entry.range;
    }

    function add(range, wholeBody) {
        const id = nextId++;
        ranges.set(id, { range: range, wholeBody: !!wholeBody });
        return id;
    }

    function setFlatSpan(entry, flat, start, end) {
        const r = settle(entry);
        const s = startPoint(flat, start);
        const e = end > start ? endPoint(flat, end) : s;
        r.setStart(s[0], s[1]);
        r.setEnd(e[0], e[1]);
    }

    function span(flat, entry) {
        const r = dom(entry);
        return [flatOf(flat, r.startContainer, r.startOffset), flatOf(flat, r.endContainer, r.endOffset)];
    }

    function isWordAt(text, index, backwards) {
        if (index < 0 || index >= text.length)
            return false;
        let cp;
        if (backwards) {
            const c = text.charCodeAt(index);
            if (c >= 0xdc00 && c <= 0xdfff && index > 0)
                cp = text.codePointAt(index - 1);
            else
                cp = c;
        } else {
            cp = text.codePointAt(index);
        }
        return wordChar.test(String.fromCodePoint(cp));
    }

    // The next match at or after `from` that ends within `limit`; [start, end] or null.
    function search(flat, haystack, pattern, from, limit, flags) {
        if (!pattern)
            return null;
        for (let at = haystack.indexOf(pattern, from); at >= 0; at = haystack.indexOf(pattern, at + 1)) {
            const end = at + pattern.length;
            if (end > limit)
                return null;
            if (flags & WHOLE_WORD) {
                if (isWordAt(haystack, at - 1, true) || isWordAt(haystack, end, false))
                    continue;
            }
            return [at, end];
        }
        return null;
    }

    function normalisePattern(text, flags) {
        const plain = String(text).replace(/\u00a0/g, ' ');
        return flags & MATCH_CASE ? plain : upper(plain);
    }

    function find(entry, text, count, flags) {
        const flat = buildFlat();
        const haystack = flags & MATCH_CASE ? flat.text : upper(flat.text);
        const from = span(flat, entry)[0];
        const limit = count > 0 ? Math.min(flat.text.length, from + count) : flat.text.length;
        const found = search(flat, haystack, normalisePattern(text, flags), from, limit, flags);
        if (!found)
            return false;
        setFlatSpan(entry, flat, found[0], found[1]);
        return true;
    }

    function inRange(outer, inner) {
        const o = dom(outer), i = dom(inner);
        return o.compareBoundaryPoints(Range.START_TO_START, i) <= 0 &&
            o.compareBoundaryPoints(Range.END_TO_END, i) >= 0;
    }

    function select(entry) {
        const sel = getSelection();
        sel.removeAllRanges();
        sel.addRange(dom(entry).cloneRange());
    }

    function scroll(entry, toStart) {
        const r = dom(entry).cloneRange();
        r.collapse(!!toStart);
        let rect = r.getBoundingClientRect();
        if (rect.top === 0 && rect.bottom === 0 && rect.left === 0) {
            const node = r.startContainer.nodeType === Node.ELEMENT_NODE ? r.startContainer : r.startContainer.parentNode;
            if (node && node.getBoundingClientRect)
                rect = node.getBoundingClientRect();
        }
        const margin = 16;
        if (rect.top < 0 || rect.bottom > innerHeight)
            window.scrollBy(0, rect.top - innerHeight / 3);
        if (rect.left < 0 || rect.right > innerWidth)
            window.scrollBy(rect.left - margin, 0);
    }

    function textOf(entry) {
        const flat = buildFlat();
        const s = span(flat, entry);
        return flat.text.slice(s[0], Math.max(s[0], s[1]));
    }

    function typeOver(range, text) {
        const sel = getSelection();
        sel.removeAllRanges();
        sel.addRange(range.cloneRange());
        if (text === '')
            return range.collapsed || document.execCommand('delete', false);
        return document.execCommand('insertText', false, text);
    }

    // Replaces the range's content the way typing would: one undo step, in the style of the first
    // replaced character. The range ends collapsed behind the new text; other ranges that ended
    // where the replaced text did end behind the new text too (a scope keeps its last word).
    //
    // Deleting a word at the start of a line that a blank and an inline element follow makes the
    // page drop the blank and put the new text into that element; the result is checked, and such
    // a replacement is taken back and made again over the blank, which then is typed anew.
    function setText(entry, text) {
        if (document.designMode !== 'on')
            throw new Error('the document cannot be changed');
        const r = settle(entry);
        const touching = [];
        for (const other of ranges.values())
            if (other !== entry && !other.wholeBody && other.range.compareBoundaryPoints(Range.END_TO_END, r) === 0)
                touching.push(other.range);

        const before = buildFlat();
        const s = span(before, entry);
        const shown = text.replace(/\u00a0/g, ' ');
        const expected = before.text.slice(0, s[0]) + shown + before.text.slice(s[1]);
        if (!typeOver(r, text))
            throw new Error('the text could not be replaced');
        let after = buildFlat();
        const blank = before.mapNode[s[1]];
        if (after.text !== expected && text !== '' && s[1] > s[0] && before.text[s[1]] === ' ' && blank &&
            blank === before.mapNode[s[1] - 1]) {
            document.execCommand('undo', false);
            const wider = r.cloneRange();
            const next = before.mapNode[s[1] + 1] === blank ? before.mapOffset[s[1] + 1] : blank.length;
            wider.setEnd(blank, next);
            if (typeOver(wider, text + ' '))
                after = buildFlat();
        }
        const end = s[0] + shown.length;
        if (after.text.slice(s[0], end) === shown) {
            const point = endPoint(after, end);
            r.setStart(point[0], point[1]);
        } else {
            const sel = getSelection();
            if (sel.rangeCount)
                r.setStart(sel.getRangeAt(0).endContainer, sel.getRangeAt(0).endOffset);
        }
        r.collapse(true);
        for (const o of touching)
            if (o.compareBoundaryPoints(Range.END_TO_END, r) < 0)
                o.setEnd(r.startContainer, r.startOffset);
        return true;
    }

    function currentGeneration() {
        if (observer && observer.takeRecords().length)
            ++generation;
        return generation;
    }

    function startObserving() {
        if (observer || !document.documentElement)
            return;
        observer = new MutationObserver(function () { ++generation; });
        observer.observe(document.documentElement, { subtree: true, childList: true, characterData: true });
    }

    // ---- what the program calls -------------------------------------------------------------------

    const api = {
        // The whole body as a range.
        body: function () {
            startObserving();
            return add(null, true);
        },
        // The user's selection: [id, "Text" when it holds text else "None", its text]. Without a
        // selection the range is the caret at the start of the body.
        selection: function () {
            startObserving();
            const sel = getSelection();
            let r;
            if (sel && sel.rangeCount && body() && body().contains(sel.getRangeAt(0).commonAncestorContainer))
                r = sel.getRangeAt(0).cloneRange();
            else {
                r = bodyRange();
                r.collapse(true);
            }
            const id = add(r, false);
            const text = textOf(ranges.get(id));
            return [id, !r.collapsed && text !== '' ? 'Text' : 'None', text];
        },
        duplicate: function (id) {
            const entry = get(id);
            return add(entry.wholeBody ? null : entry.range.cloneRange(), entry.wholeBody);
        },
        release: function (id) { ranges.delete(id); return true; },
        collapse: function (id, toStart) { settle(get(id)).collapse(!!toStart); return true; },
        // The start goes to the beginning of the body.
        moveStartToBodyStart: function (id) {
            const entry = get(id);
            if (!entry.wholeBody && body())
                entry.range.setStart(body(), 0);
            return true;
        },
        // Moves the range onto the first match that begins at its start and ends within `count`
        // characters of it (no limit when count <= 0). An empty text finds nothing.
        findText: function (id, text, count, flags) { return find(get(id), String(text), Number(count), Number(flags)); },
        inRange: function (outer, inner) { return inRange(get(outer), get(inner)); },
        select: function (id) { select(get(id)); return true; },
        scrollIntoView: function (id, toStart) { scroll(get(id), toStart); return true; },
        text: function (id) { return textOf(get(id)); },
        setText: function (id, text) { return setText(get(id), String(text)); },
        // From the range on, replaces every match that lies inside `scope`, one undo step each;
        // the range ends behind the last replacement. Returns how many were replaced.
        replaceAll: function (id, scope, text, count, flags, replacement) {
            const entry = get(id), scopeEntry = get(scope);
            let replaced = 0;
            for (;;) {
                settle(entry).collapse(false);
                if (!find(entry, String(text), Number(count), Number(flags)) || !inRange(scopeEntry, entry))
                    break;
                select(entry);
                scroll(entry, true);
                setText(entry, String(replacement));
                ++replaced;
            }
            return replaced;
        },
        // For the spelling check: [the text of the line before the range's end, the flat text from
        // the range's end to the end of `scope`, its flat offset, the document's generation].
        textAfter: function (id, scope) {
            const flat = buildFlat();
            const from = span(flat, get(id))[1];
            const to = Math.max(from, span(flat, get(scope))[1]);
            const lineStart = flat.text.lastIndexOf('\n', from - 1) + 1;
            return [flat.text.slice(lineStart, from), flat.text.slice(from, to), from, currentGeneration()];
        },
        // Moves the range onto flat offsets that textAfter gave; false when the document changed
        // since that generation.
        setFlatSpan: function (id, start, end, gen) {
            if (currentGeneration() !== gen)
                return false;
            setFlatSpan(get(id), buildFlat(), Number(start), Number(end));
            return true;
        },
        // A caret becomes the word it touches; a range stays as it is. Returns the range's text.
        expandToWord: function (id) {
            const entry = get(id);
            const flat = buildFlat();
            const s = span(flat, entry);
            if (s[0] === s[1]) {
                const isWord = function (i) { return /[\p{L}\p{M}\p{N}'’-]/u.test(flat.text[i] || ''); };
                let a = s[0], b = s[0];
                while (a > 0 && isWord(a - 1))
                    --a;
                while (b < flat.text.length && isWord(b))
                    ++b;
                while (a < b && /['’-]/.test(flat.text[a]))
                    ++a;
                while (b > a && /['’-]/.test(flat.text[b - 1]))
                    --b;
                if (b > a)
                    setFlatSpan(entry, flat, a, b);
                return flat.text.slice(a, b);
            }
            return flat.text.slice(s[0], s[1]);
        },
        // The range's box in the view's coordinates: [left, top, width, height].
        rect: function (id) {
            const rect = dom(get(id)).getBoundingClientRect();
            return [rect.left, rect.top, rect.width, rect.height];
        },
        // How many ranges are held (the program releases what it no longer needs).
        count: function () { return ranges.size; }
    };
    window.nuvixRanges = api;
})();
