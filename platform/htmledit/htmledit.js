// The editing script. It runs in its own world beside the document (whose own scripts never run)
// and is the only code that touches the document. The program calls the functions of
// `nuvixEdit` through runJavaScript; the page reports back through the channel object "bridge"
// (ready, selection and format state, dirty). Results are plain values: a Promise would arrive empty.
(function () {
    'use strict';

    let bridge = null;
    let loadId = -1;
    let readySent = false;
    let observer = null;
    let dirty = false;
    let useBr = false;
    let statePending = false;
    let spellingOff = false;
    let ownSpellcheck;   // the root's own spellcheck attribute (null: none), once read

    // Commands whose state the program mirrors in its buttons and menus.
    const watched = ['bold', 'italic', 'underline', 'insertOrderedList', 'insertUnorderedList', 'indent',
        'outdent', 'insertHorizontalRule', 'foreColor', 'backColor', 'fontName', 'fontSize', 'formatBlock',
        'undo', 'redo', 'cut', 'copy', 'paste', 'selectAll', 'createLink', 'unlink', 'insertImage',
        'removeFormat', 'delete', 'forwardDelete', 'insertHTML', 'justifyLeft', 'justifyCenter',
        'justifyRight', 'justifyFull'];

    const blockTags = new Set(['ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'BODY', 'CENTER', 'DD', 'DIV',
        'DL', 'DT', 'FIELDSET', 'FIGURE', 'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER',
        'HR', 'LI', 'MAIN', 'NAV', 'OL', 'P', 'PRE', 'SECTION', 'TABLE', 'TBODY', 'TD', 'TFOOT', 'TH',
        'THEAD', 'TR', 'UL']);

    function body() { return document.body; }

    function editable() { return document.designMode === 'on'; }

    function sendReady() {
        if (readySent || !bridge || document.readyState === 'loading')
            return;
        readySent = true;
        bridge.ready(loadId);
    }

    // ---- values as the program reads them -------------------------------------------------

    function hex2(n) { return ('0' + Number(n).toString(16)).slice(-2).toUpperCase(); }

    // "rgb(r, g, b)" or "rgba(r, g, b, a)" as "#RRGGBB"; fully transparent counts as no colour.
    function cssColorToHex(text) {
        const m = /rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*)?\)/.exec(String(text));
        if (!m)
            return String(text || '');
        if (m[4] !== undefined && Number(m[4]) === 0)
            return '';
        return '#' + hex2(m[1]) + hex2(m[2]) + hex2(m[3]);
    }

    // The first family of a CSS font list, without quotes.
    function firstFamily(text) {
        const first = String(text || '').split(',')[0].trim();
        return first.replace(/^["']|["']$/g, '');
    }

    function textNodesOfSelection() {
        const sel = getSelection();
        if (!sel || sel.rangeCount === 0)
            return [];
        const range = sel.getRangeAt(0);
        if (range.collapsed)
            return [];
        const root = range.commonAncestorContainer;
        if (root.nodeType === Node.TEXT_NODE)
            return [root];
        const nodes = [];
        const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
        for (let n = walker.nextNode(); n; n = walker.nextNode())
            if (n.data.trim() !== '' && range.intersectsNode(n))
                nodes.push(n);
        return nodes;
    }

    // The HTML size (1-7) the selection has throughout; "" when its text has more than one.
    function fontSizeValue(reported) {
        const nodes = textNodesOfSelection();
        if (nodes.length > 1) {
            const first = getComputedStyle(nodes[0].parentElement).fontSize;
            for (const n of nodes)
                if (getComputedStyle(n.parentElement).fontSize !== first)
                    return '';
        }
        return String(reported || '');
    }

    function selectionElement() {
        const sel = getSelection();
        if (!sel || sel.rangeCount === 0)
            return null;
        let node = sel.anchorNode;
        if (node && node.nodeType !== Node.ELEMENT_NODE)
            node = node.parentNode;
        return node;
    }

    function nearestBlock(node) {
        for (let n = node; n && n !== document.documentElement; n = n.parentNode)
            if (n.nodeType === Node.ELEMENT_NODE && blockTags.has(n.tagName))
                return n;
        return null;
    }

    // 0 none, 1 left, 2 center, 3 right, 4 justify: the nearest block's align attribute or inline
    // text-align (received mail carries the attribute, the editor writes the style).
    function alignment() {
        const block = nearestBlock(selectionElement());
        if (!block || block === body())
            return 0;
        const value = (block.style.textAlign || block.getAttribute('align') || '').toLowerCase();
        return { left: 1, start: 1, center: 2, right: 3, end: 3, justify: 4 }[value] || 0;
    }

    function selectedBlocks() {
        const sel = getSelection();
        const blocks = new Set();
        if (!sel || sel.rangeCount === 0)
            return [];
        const range = sel.getRangeAt(0);
        const start = nearestBlock(range.startContainer.nodeType === Node.ELEMENT_NODE
            ? range.startContainer : range.startContainer.parentNode);
        if (start && start !== body())
            blocks.add(start);
        if (!range.collapsed) {
            const walker = document.createTreeWalker(range.commonAncestorContainer, NodeFilter.SHOW_ELEMENT);
            for (let n = walker.nextNode(); n; n = walker.nextNode())
                if (blockTags.has(n.tagName) && range.intersectsNode(n) && n !== body())
                    blocks.add(n);
        }
        return Array.from(blocks);
    }

    function query(name) {
        let supported = false, enabled = false, latched = false, mixed = false, value = '';
        try { supported = document.queryCommandSupported(name); } catch (e) { }
        if (supported) {
            try { enabled = document.queryCommandEnabled(name); } catch (e) { }
            try { latched = document.queryCommandState(name); } catch (e) { }
            try { mixed = document.queryCommandIndeterm(name); } catch (e) { }
            try { value = document.queryCommandValue(name); } catch (e) { }
        }
        if (name === 'foreColor' || name === 'backColor')
            value = cssColorToHex(value);
        else if (name === 'fontName')
            value = firstFamily(value);
        else if (name === 'fontSize')
            value = fontSizeValue(value);
        else if (name === 'formatBlock')
            value = String(value || '').toLowerCase();
        else
            value = String(value === undefined || value === null ? '' : value);
        return [supported, enabled, !!latched, !!mixed, value];
    }

    function state() {
        const commands = {};
        for (const name of watched)
            commands[name] = query(name);
        const sel = getSelection();
        const b = body();
        return {
            loadId: loadId,
            editable: editable(),
            commands: commands,
            alignment: alignment(),
            selectionType: sel ? sel.type : 'None',
            selectionText: sel ? String(sel) : '',
            background: b ? (b.getAttribute('background') || '') : ''
        };
    }

    function sendState() {
        statePending = false;
        if (bridge && readySent)
            bridge.stateChanged(state());
    }

    // Several changes in one task give one report.
    function scheduleState() {
        if (statePending)
            return;
        statePending = true;
        queueMicrotask(sendState);
    }

    function markDirty() {
        if (dirty)
            return;
        dirty = true;
        if (bridge)
            bridge.dirtyChanged(true);
    }

    // The root's spellcheck attribute as the switch wants it, or (`asOwn`) as the document had it;
    // neither change counts as an edit.
    function showSpelling(asOwn) {
        const root = document.documentElement;
        if (!root)
            return;
        if (ownSpellcheck === undefined)
            ownSpellcheck = root.getAttribute('spellcheck');
        if (spellingOff && !asOwn)
            root.setAttribute('spellcheck', 'false');
        else if (ownSpellcheck === null)
            root.removeAttribute('spellcheck');
        else
            root.setAttribute('spellcheck', ownSpellcheck);
        if (observer)
            observer.takeRecords();
    }

    function startObserving() {
        if (observer)
            return;
        observer = new MutationObserver(function (records) {
            if (records.length)
                markDirty();
            scheduleState();
        });
        observer.observe(document.documentElement, {
            subtree: true, childList: true, attributes: true, characterData: true
        });
    }

    function insideListItem() {
        for (let n = selectionElement(); n; n = n.parentNode)
            if (n.tagName === 'LI')
                return true;
        return false;
    }

    // Enter gives a line break, except in a list, where it starts a new item.
    function onKeyDown(event) {
        if (editable())
            settleCaret();
        if (!useBr || !editable() || event.key !== 'Enter' || event.shiftKey || event.ctrlKey || event.altKey ||
            event.metaKey || insideListItem())
            return;
        event.preventDefault();
        window.nuvixTyping.wordEnds();
        document.execCommand('insertLineBreak');
    }

    function collapseBody(toEnd) {
        const b = body();
        if (!b)
            return;
        getSelection().collapse(b, toEnd ? b.childNodes.length : 0);
    }

    // A caret left at the very start or end of the body, between its children, takes no typed
    // keys: before a key is typed it moves to the nearest place in the text.
    function settleCaret() {
        const sel = getSelection();
        const b = body();
        if (!b || !sel.isCollapsed || sel.anchorNode !== b)
            return;
        if (sel.anchorOffset === 0)
            sel.modify('move', 'backward', 'documentboundary');
        else if (sel.anchorOffset === b.childNodes.length)
            sel.modify('move', 'forward', 'documentboundary');
    }

    function justifyNone() {
        for (const block of selectedBlocks()) {
            block.removeAttribute('align');
            block.style.removeProperty('text-align');
            if (block.getAttribute('style') === '')
                block.removeAttribute('style');
        }
        return true;
    }

    // ---- what the program calls ---------------------------------------------------------------

    const api = {
        // Called once per document, before anything queued for it.
        start: function (browse, br, reportWords, spelling) {
            useBr = !!br;
            api.setReportWords(reportWords);
            api.setSpellChecking(spelling);
            api.setBrowse(browse);
            startObserving();
            if (editable() && getSelection().rangeCount === 0)
                collapseBody(false);
            dirty = false;
            if (observer)
                observer.takeRecords();
            scheduleState();
            return true;
        },
        setBrowse: function (on) {
            document.designMode = on ? 'off' : 'on';
            scheduleState();
            return true;
        },
        setUseBr: function (on) { useBr = !!on; return true; },
        // Words the user ends by typing go to the program, which may correct them.
        setReportWords: function (on) {
            window.nuvixTyping.setReporter(on ? function (id, word, line) {
                if (bridge)
                    bridge.wordTyped(loadId, id, word, line);
            } : null);
            return true;
        },
        // Spelling underlines on or off. The switch is the root element's spellcheck attribute, put
        // back as the document had it whenever the document is read.
        setSpellChecking: function (on) {
            spellingOff = !on;
            showSpelling();
            return true;
        },
        correctWord: function (id, word, replacement) {
            const done = window.nuvixTyping.correct(id, String(word), String(replacement));
            scheduleState();
            return done;
        },
        exec: function (name, value) {
            let done = false;
            if (name === 'justifyNone')
                done = justifyNone();
            else if (value === null || value === undefined)
                done = document.execCommand(name, false);
            else
                done = document.execCommand(name, false, String(value));
            scheduleState();
            return done;
        },
        // The command only when the document allows it now.
        execIfEnabled: function (name, value) {
            let enabled = false;
            try { enabled = document.queryCommandEnabled(name); } catch (e) { }
            return enabled ? api.exec(name, value) : false;
        },
        insertHtml: function (html) {
            const done = document.execCommand('insertHTML', false, html);
            scheduleState();
            return done;
        },
        appendHtml: function (html) {
            const b = body();
            if (b)
                b.insertAdjacentHTML('beforeend', html);
            return !!b;
        },
        caretToStart: function () { collapseBody(false); scheduleState(); return true; },
        caretToEnd: function () { collapseBody(true); scheduleState(); return true; },
        clearDirty: function () {
            if (observer)
                observer.takeRecords();
            dirty = false;
            if (bridge)
                bridge.dirtyChanged(false);
            return true;
        },
        isDirty: function () {
            if (observer && observer.takeRecords().length)
                markDirty();
            return dirty;
        },
        state: state,
        documentHtml: function () {
            const dt = document.doctype;
            const head = dt ? new XMLSerializer().serializeToString(dt) + '\n' : '';
            showSpelling(true);
            const html = document.documentElement.outerHTML;
            showSpelling();
            return head + html;
        },
        bodyHtml: function () { return body() ? body().innerHTML : ''; },
        bodyText: function () { return body() ? body().innerText : ''; },
        hasElement: function (id) { return !!document.getElementById(id); },
        title: function () { return document.title; },
        setTitle: function (text) { document.title = text; return true; },
        bodyAttribute: function (name) {
            const b = body();
            return b ? (b.getAttribute(name) || '') : '';
        },
        setBodyAttribute: function (name, value) {
            const b = body();
            if (!b)
                return false;
            if (value === '' || value === null || value === undefined)
                b.removeAttribute(name);
            else
                b.setAttribute(name, value);
            scheduleState();
            return true;
        },
        // A style sheet added after the document's own; its text is never parsed as markup.
        addStyleSheet: function (css) {
            const style = document.createElement('style');
            style.textContent = css;
            (document.head || document.documentElement).appendChild(style);
            return true;
        },
        selectAllText: function () {
            const b = body();
            if (!b)
                return false;
            getSelection().selectAllChildren(b);
            scheduleState();
            return true;
        }
    };
    window.nuvixEdit = api;

    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('selectionchange', scheduleState);
    document.addEventListener('input', scheduleState);
    document.addEventListener('DOMContentLoaded', sendReady);

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        loadId = bridge.loadId;
        sendReady();
    });
})();
