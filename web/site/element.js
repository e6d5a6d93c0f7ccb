// An element made with its attributes and text and added to its parent:
// in SVG's namespace inside an <svg>, else HTML.
const SVG = 'http://www.w3.org/2000/svg';

export function el(parent, tag, attributes = {}, text) {
  const ns = parent instanceof SVGElement || tag === 'svg' ? SVG : null;
  const node = ns ? document.createElementNS(ns, tag) : document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) node.setAttribute(k, v);
  if (text !== undefined) node.textContent = text;
  parent.appendChild(node);
  return node;
}
