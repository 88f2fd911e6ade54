import Vandu

// The job list of the wall switch (its scene controller comes with the route).
SceneView {}
